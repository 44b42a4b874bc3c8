#include "hostsim/ProcessarRetorno.h"

#include "hostsim/EnvioPagamento.h"

namespace {

// The columns of the placeholder row as the host's form declares them.
std::vector<TFieldDef> CamposRetorno() {
    using enum TFieldType;
    std::vector<TFieldDef> campos;
    const auto texto = [&](const char* nome, int tamanho = 26) { campos.push_back({QString::fromLatin1(nome), ftString, tamanho}); };
    const auto numero = [&](const char* nome) { campos.push_back({QString::fromLatin1(nome), ftFloat, 0}); };
    const auto data = [&](const char* nome) { campos.push_back({QString::fromLatin1(nome), ftDateTime, 0}); };
    numero("ID");
    for (const char* nome : {"SITUACAO", "CGC", "FORNECEDOR"}) texto(nome);
    numero("BANCO");
    texto("AGENCIA");
    texto("DIGITO_AGENCIA");
    numero("CONTA_CORRENTE");
    texto("DIGITO_CONTA_CORRENTE");
    texto("CAMPO_TOTAL", 51);
    texto("NUMERO_PAGAMENTO");
    for (const char* nome : {"VALOR_DOCUMENTO", "VALOR_PAGAMENTO", "TIPO_DOCUMENTO", "FORMA_PAGAMENTO"}) numero(nome);
    data("DATA_VENCIMENTO");
    data("DATA_PAGAMENTO");
    for (const char* nome : {"IR1", "IR2", "IR3", "IR4", "IR5", "NUMERO_TITULO"}) texto(nome);
    texto("TIPO", 1);
    for (const char* nome : {"CODIGO_BANCO", "ID_TITULO_PAGAR_MODALIDADE", "PROCESSAR", "AGENDAMENTO"}) numero(nome);
    return campos;
}

}  // namespace

THostProcessarRetorno::THostProcessarRetorno() {
    Form.SetCaption(QStringLiteral("Processar Arquivo Retorno"));
    Form.b_processa = Named(new TSpeedButton(&Form), "b_processa");
    Form.b_processa->SetCaption(QStringLiteral("&Processa Retorno"));
    Form.b_processa->setEnabled(false);
    Form.Edit2 = Named(new TEdit(&Form), "Edit2");
    Form.Label8 = Named(new TLabel(&Form), "Label8");
    Form.Label8->SetCaption(QStringLiteral("Confirmação de Agendamento"));

    retorno_.Name = QStringLiteral("Q_Retorno");
    retorno_.SQL.SetText(HostQueryText(QStringLiteral("Q_Retorno")));
    retorno_.FieldDefs = CamposRetorno();
    retorno_.CachedUpdates = true;
    retorno_.UpdateObject = &updRetorno_;
    Form.Q_Retorno = &retorno_;

    localizaPagamento_.Name = QStringLiteral("Q_LocalizaPagamento");
    localizaPagamento_.SQL.SetText(HostQueryText(QStringLiteral("Q_LocalizaPagamento")));
    localizaPagamento_.ParamByName("id_titulo_pagar_modalidade").DataType = TFieldType::ftFloat;
    Form.Q_LocalizaPagamento = &localizaPagamento_;

    ocorrencia_.SQL.SetText(HostQueryText(QStringLiteral("Q_Ocorrencia")));
    retorno_.Open();
}

QStringList THostProcessarRetorno::Ocorrencias() {
    ocorrencia_.Close();
    ocorrencia_.ParamByName("CODIGO_BANCO").SetAsFloat(retorno_.FieldByName("CODIGO_BANCO").AsFloat());
    for (const char* codigo : {"IR1", "IR2", "IR3", "IR4", "IR5"})
        ocorrencia_.ParamByName(QString::fromLatin1(codigo)).SetAsString(retorno_.FieldByName(QString::fromLatin1(codigo)).AsString());
    ocorrencia_.Open();
    QStringList linhas;
    for (ocorrencia_.First(); !ocorrencia_.Eof(); ocorrencia_.Next())
        linhas << ocorrencia_.Fields(0).AsString() + u' ' + ocorrencia_.Fields(1).AsString();
    return linhas;
}
