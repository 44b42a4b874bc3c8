#include "remessa/U_RemessaPagamento.h"

#include "frame/CheckCGC.h"
#include "frame/CheckCPF.h"
#include "frame/U_RotinasBD.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/ui/Interaction.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_MapaRemessa.h"
#include "remessa/U_Relatorio_Log_Remessa_Pagfor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

QString Comentario(const TGeradorRemessa& g) { return "/*PRG #" + g.Programa + "*/"; }


[[noreturn]] void Cancela(const QString& mensagem, TMsgDlgType tipo) {
    MessageDlg(mensagem, tipo, mbOK);
    Abort();
}

bool ValidaCpfCnpj() { return VariantToText(LeConfiguracao("validar_cnpj_cpf")) == u"1"; }

// The lookup of a title settled already, made once for the run.
std::unique_ptr<TQuery> ConsultaLiquidado(const TGeradorRemessa& g) {
    return NovaQuery({"SELECT " + Comentario(g) + " sequencial_titulo_pagar, codigo_fornecedor from torva_fin.Titulo_Pagar ",
                      "  where sequencial_titulo_pagar = :sequencial", "    and data_baixa is not null"});
}

void VerificaItem(const TGeradorRemessa& g, TGeracaoRemessa& geracao, bool validaDocumento, TQuery& liquidado) {
    static const TFieldRef tipo(QStringLiteral("tipo")), sequencialTitulo(QStringLiteral("sequencial_titulo_pagar")),
        modalidade(QStringLiteral("modalidade_pagamento")), dataPagamento(QStringLiteral("data_pagamento")),
        valorBruto(QStringLiteral("VALOR_BRUTO"));
    TQuery& item = geracao.Arquivo();
    const bool titulo = tipo.In(item).AsString() == u"D";
    if (titulo) {
        liquidado.Close();
        liquidado.ParamByName("sequencial").SetAsFloat(sequencialTitulo.In(item).AsFloat());
        liquidado.Open();
        if (!liquidado.IsEmpty())
            GravaLogRemessa("Título já está liquidado!", liquidado.Fields(0).AsFloat(), liquidado.Fields(1).AsFloat());
    }
    if (titulo && g.VerificaCpfCnpj && (g.CpfCnpjPorTitulo ? ValidaCpfCnpj() : validaDocumento)) {
        auto pessoa = NovaQuery({"select " + Comentario(g) + " tipo_pessoa from torva_mat.fornecedor",
                                " where codigo_fornecedor = :codigo_fornecedor"});
        pessoa->ParamByName("codigo_fornecedor").SetAsFloat(item.FieldByName("codigo_fornecedor").AsFloat());
        pessoa->Open();
        const QString documento = item.FieldByName("cgc_fornecedor").AsString();
        const bool fisica = pessoa->FieldByName("tipo_pessoa").AsString() == u"F";
        TCheckDocumento& check = fisica ? static_cast<TCheckDocumento&>(*geracao.Senha.CheckCPF1)
                                        : static_cast<TCheckDocumento&>(*geracao.Senha.CheckCGC1);
        check.SetNumero(documento);
        if (!check.Valid) geracao.Registra((fisica ? "CPF " : "CNPJ ") + documento + " está inválido!");
    }
    if ((titulo || g.ModalidadeEmTransferencias) && modalidade.In(item).AsString().trimmed().isEmpty())
        geracao.Registra(g.MensagemModalidade);
    // What no layout can carry: it would be written as a date of 1899 or a payment of nothing.
    if (dataPagamento.In(*geracao.Envio.Q_Pagamento).IsNull())
        geracao.Registra(QStringLiteral("O pagamento não tem data de pagamento: informe a data e envie o arquivo novamente!"));
    if (EmCentavos(valorBruto.In(item).AsFloat()) <= 0)
        geracao.Registra(QStringLiteral("O valor a pagar não é maior que zero: corrija o valor do item ou tire-o do pagamento!"));
    if (g.VerificaItem) g.VerificaItem(geracao);
}

void MostraRelatorio(TF_Enviar_Pagamento_Banco& envio) {
    TF_Relatorio_Log_Remessa_Pagfor relatorio;
    F_Relatorio_Log_Remessa_Pagfor = &relatorio;
    const auto esquece = qScopeGuard([] { F_Relatorio_Log_Remessa_Pagfor = nullptr; });
    TQuery& pagamento = *envio.Q_Pagamento;
    relatorio.QRLabel2->Caption = "Empresa: " + pagamento.FieldByName("razao_social_empresa").AsString();
    relatorio.QRLabel3->Caption = "Data Pagamento: " + DateToStr(pagamento.FieldByName("Data_Pagamento").AsDateTime());
    relatorio.QRLabel11->Caption = "Número Pagamento: " + pagamento.FieldByName("Sequencial_Pagamento").AsString();
    // The report's own query failing is the user's to know; only the preview may fail quietly.
    relatorio.Q_Relatorio.Close();
    relatorio.Q_Relatorio.Open();
    try {
        relatorio.Preview();
    } catch (...) {
    }
}

void RelataECancela(TF_Enviar_Pagamento_Banco& envio) {
    MostraRelatorio(envio);
    Cancela(QStringLiteral("Envio do arquivo cancelado !"), TMsgDlgType::mtInformation);
}

// The path as the file is tested, asked for and written: the directory as
// it stands, the file name in upper case.
QString Caminho(const QString& caminho) {
    const qsizetype barra = caminho.lastIndexOf(u'/');
    return caminho.left(barra + 1) + caminho.mid(barra + 1).toUpper();
}

QString Diretorio(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio) {
    TQuery& parametro = *envio.Q_Parametro;
    const QString diretorio = parametro.IsEmpty() ? QString() : parametro.FieldByName("diretorio_arquivo_remessa").AsString();
    const bool falta = g.DiretorioEstrito ? diretorio.trimmed().isEmpty() : diretorio.isEmpty();
    // A folder that is not there would take the file elsewhere or lose it.
    if (falta || !QFileInfo(diretorio).isDir())
        Cancela(QStringLiteral("É necessário parametrizar o diretório do arquivo de remessa!"), TMsgDlgType::mtError);
    return diretorio.endsWith(u'/') ? diretorio : diretorio + u'/';
}

struct TArquivoRemessa {
    QString caminho;
    QString nomePuro;
};

TArquivoRemessa NomeDoArquivo(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio,
                              TF_Enviar_Pagamento_Banco_Senha& senha) {
    const QString diretorio = Diretorio(g, envio);
    TQuery& remessa = *envio.Q_Remessa;
    remessa.Close();
    remessa.ParamByName("data").SetAsDateTime(envio.Q_Pagamento->FieldByName("data_pagamento").AsDateTime());
    remessa.Open();
    const QString nome = "PG" + FormatDateTime("ddmm", Date()) + PreencheZeros(remessa.FieldByName("remessa").AsString(), 2);
    TArquivoRemessa arquivo{Caminho(diretorio + nome + g.Extensao), nome};
    while (QFileInfo::exists(arquivo.caminho)) {
        MessageDlg("O arquivo " + arquivo.caminho + " já existe no diretório! Por favor, digite outro nome!",
                   TMsgDlgType::mtWarning, mbOK);
        senha.OpenDialog1->FileName = arquivo.caminho;
        if (!senha.OpenDialog1->Execute()) Abort();
        arquivo.caminho = Caminho(senha.OpenDialog1->FileName);
        arquivo.nomePuro = QFileInfo(arquivo.caminho).completeBaseName();
    }
    return arquivo;
}

std::function<void(TEtapaRemessa)> Etapa;

void Passa(TEtapaRemessa etapa) {
    if (Etapa) Etapa(etapa);
}

QString Temporario(const TArquivoRemessa& arquivo) { return arquivo.caminho + QStringLiteral(".tmp"); }

// The account's counter, the file name and the sent mark go in together,
// and the file takes its name inside the same transaction: a batch is
// marked only with its file, and a file under its name is a sent one.
void MarcaEnviado(const TGeradorRemessa& g, TF_Enviar_Pagamento_Banco& envio, const TArquivoRemessa& arquivo) {
    TQuery& pagamento = *envio.Q_Pagamento;
    TDatabase& db = TDatabase::ByName(QStringLiteral("Data_Base"));
    const bool propria = !db.InTransaction();
    if (propria) db.StartTransaction();
    bool renomeado = false;
    try {
        auto contador = NovaQuery({"UPDATE " + Comentario(g) + " TORVA_FIN.PARAMETRO_PAGAMENTO_ELETRONICO ",
                                  "   SET SEQUENCIAL_PAGA_ELETRONICO = NVL(SEQUENCIAL_PAGA_ELETRONICO,0) + 1 ",
                                  " WHERE SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL"});
        contador->ParamByName("SEQUENCIAL").SetAsFloat(pagamento.FieldByName("sequencial_conta_corrente").AsFloat());
        contador->ExecSQL();
        auto nome = NovaQuery({"UPDATE " + Comentario(g) + " TORVA_FIN.PAGAMENTO_ELETRONICO ",
                              "   SET NOME_ARQUIVO = :nome_arquivo_puro ", "WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento "});
        nome->ParamByName("nome_arquivo_puro").SetAsString(arquivo.nomePuro);
        nome->ParamByName("sequencial_pagamento").SetAsFloat(pagamento.FieldByName("sequencial_pagamento").AsFloat());
        nome->ExecSQL();
        auto enviado = NovaQuery({"UPDATE " + Comentario(g) + " TORVA_FIN.PAGAMENTO_ELETRONICO ", "   SET SITUACAO = 'E' ",
                                 " WHERE SEQUENCIAL_PAGAMENTO = :sequencial_pagamento"});
        enviado->ParamByName("sequencial_pagamento").SetAsFloat(pagamento.FieldByName("sequencial_pagamento").AsFloat());
        enviado->ExecSQL();
        // Never over another file: one that came meanwhile stays as it is.
        if (!QFile::rename(Temporario(arquivo), arquivo.caminho))
            throw EInOutError("Não foi possível gravar o arquivo " + arquivo.caminho +
                              ": verifique se outro arquivo com este nome foi criado e gere a remessa novamente.");
        renomeado = true;
        Passa(TEtapaRemessa::Renomeado);
        if (propria) db.Commit();
    } catch (...) {
        if (propria && db.InTransaction()) db.Rollback();
        QFile::remove(renomeado ? arquivo.caminho : Temporario(arquivo));
        throw;
    }
}

// What the run's figures were before the file was written.
struct TFiguras {
    TF_Enviar_Pagamento_Banco_Senha senha;
    double detalhes;
};

TFiguras Figuras(const TF_Enviar_Pagamento_Banco_Senha& senha) { return {senha, QtdeDetalhes}; }

void Restaura(TF_Enviar_Pagamento_Banco_Senha& senha, const TFiguras& f) {
    senha.SomaValoresPagamento = f.senha.SomaValoresPagamento;
    senha.ValorTotalPagar = f.senha.ValorTotalPagar;
    senha.QtdeRegistrosControle = f.senha.QtdeRegistrosControle;
    senha.QtdeRegistrosArquivo = f.senha.QtdeRegistrosArquivo;
    QtdeDetalhes = f.detalhes;
}

// False when the check found a fault; the file is then removed.
bool EscreveEVerifica(const TGeradorRemessa& g, TGeracaoRemessa& geracao, const TArquivoRemessa& arquivo) {
    TF_Enviar_Pagamento_Banco_Senha& senha = geracao.Senha;
    try {
        LimpaMapaRemessa();
        ArqRemessa.Rewrite(Temporario(arquivo));
        senha.SomaValoresPagamento = 0;
        QtdeDetalhes = 0;
        g.Escreve(geracao);
        Passa(TEtapaRemessa::Escrito);
        ArqRemessa.Close();
        ValidaArquivoRemessa(senha, geracao.Envio);
        Passa(TEtapaRemessa::Verificado);
    } catch (...) {
        // The error in hand is the one to tell; closing what it left only tidies.
        try {
            ArqRemessa.Close();
        } catch (const std::exception&) {
        }
        QFile::remove(Temporario(arquivo));
        throw;
    }
    if (ErroArquivoRemessa == 0) return true;
    QFile::remove(Temporario(arquivo));
    return false;
}

}  // namespace

void TGeracaoRemessa::Registra(const QString& mensagem) const {
    GravaLogRemessa(mensagem, Arquivo().FieldByName("sequencial_titulo_pagar").AsFloat(),
                    Arquivo().FieldByName("codigo_fornecedor").AsFloat());
}

void ExecutaRemessa(const TGeradorRemessa& Gerador, TF_Enviar_Pagamento_Banco& Envio,
                    TF_Enviar_Pagamento_Banco_Senha& Senha) {
    NovaQuery({"DELETE TORVA_FIN.LOG_REMESSA_PAGFOR"})->ExecSQL();
    ErroArquivoRemessa = 0;

    TQuery& arquivo = *Envio.Q_Arquivo;
    arquivo.Close();
    arquivo.SQL.Clear();
    arquivo.SQL.SetText(Envio.SQLOriginalArquivo);
    arquivo.ParamByName("sequencial_pagamento").SetAsFloat(Envio.Q_Pagamento->FieldByName("sequencial_pagamento").AsFloat());
    arquivo.ParamByName("data_pagamento").SetAsDateTime(Envio.Q_Pagamento->FieldByName("data_pagamento").AsDateTime());
    arquivo.Open();

    TGeracaoRemessa geracao(Envio, Senha);
    const bool validaDocumento = Gerador.VerificaCpfCnpj && !Gerador.CpfCnpjPorTitulo && ValidaCpfCnpj();
    const auto liquidado = ConsultaLiquidado(Gerador);
    for (arquivo.First(); !arquivo.Eof(); arquivo.Next()) VerificaItem(Gerador, geracao, validaDocumento, *liquidado);
    if (Gerador.VerificaLotes) Gerador.VerificaLotes(geracao);

    auto log = NovaQuery({"Select " + Comentario(Gerador) + " * from torva_fin.log_remessa_pagfor"});
    log->Open();
    if (!log->IsEmpty()) {
        ErroArquivoRemessa = 1;
        RelataECancela(Envio);
    }
    if (arquivo.IsEmpty() && Gerador.SemItens && Gerador.SemItens(geracao)) return;

    const TArquivoRemessa nome = NomeDoArquivo(Gerador, Envio, Senha);
    const TFiguras antes = Figuras(Senha);
    try {
        if (!EscreveEVerifica(Gerador, geracao, nome)) return;
        MarcaEnviado(Gerador, Envio, nome);
    } catch (...) {
        Restaura(Senha, antes);
        throw;
    }
    MessageDlg("Arquivo " + nome.caminho + Gerador.FimMensagemGerado, TMsgDlgType::mtInformation, mbOK);
}

void SetEtapaRemessa(std::function<void(TEtapaRemessa)> Observador) { Etapa = std::move(Observador); }
