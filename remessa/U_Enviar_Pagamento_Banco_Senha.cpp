#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"

#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/ui/Interaction.h"
#include "remessa/registro/U_MapaRemessa.h"
#include "remessa/registro/U_Registro.h"

#include <algorithm>
#include <optional>

int ErroArquivoRemessa = 0;
double QtdeDetalhes = 0;
double PagamentoRemessa = 0;

void GravaLogRemessa(const QString& Mensagem, double SequencialTitulo, double CodigoFornecedor) {
    TQuery q(QStringLiteral("Data_Base"));
    for (const char* linha : {"Begin ", "INSERT INTO TORVA_FIN.LOG_REMESSA_PAGFOR(SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, OBSERVACAO, SEQUENCIAL_PAGAMENTO) ",
                              " VALUES (:SEQUENCIAL, :CODIGO, :MENSAGEM, :SEQUENCIAL_PAGAMENTO); ", " COMMIT; ", "End; "})
        q.SQL.Add(QString::fromLatin1(linha));
    q.ParamByName("sequencial").SetAsFloat(SequencialTitulo);
    q.ParamByName("codigo").SetAsFloat(CodigoFornecedor);
    q.ParamByName("mensagem").SetAsString(Mensagem);
    q.ParamByName("sequencial_pagamento").SetAsFloat(PagamentoRemessa);
    q.ExecSQL();
    // The run's own word: another run of the batch may clear the rows before this one reads them.
    ErroArquivoRemessa = 1;
}

namespace {

// The line length each bank and layout expects, first rule first; no
// bank means any bank, no layout any layout.
struct TRegraTamanho {
    std::initializer_list<int> bancos;
    const char* leiaute;
    int tamanho;
};

const TRegraTamanho RegrasTamanho[] = {
    {{1}, nullptr, 240},       {{237}, "CNAB 500", 500}, {{237}, "CNAB 240", 240},
    {{341, 356, 399}, nullptr, 240}, {{409}, nullptr, 320}, {{33, 756}, nullptr, 240},
    {{}, "CNAB 240", 240},     {{}, "CNAB 320", 320},    {{}, "CNAB 400", 400},
    {{}, "CNAB 500", 500},     {{}, "CNAB 600", 600},
};

bool Casa(const TRegraTamanho& r, int banco, const QString& leiaute) {
    const bool bancoCasa = r.bancos.size() == 0 || std::find(r.bancos.begin(), r.bancos.end(), banco) != r.bancos.end();
    return bancoCasa && (!r.leiaute || leiaute == QLatin1String(r.leiaute));
}

// Bank 745 tests only its "PAY" and "TRL" lines; nothing at all is no test.
std::optional<int> TamanhoEsperado(int banco, const QString& leiaute, const QString& linha) {
    if (banco == 745) {
        const bool cnab240 = leiaute == u"CNAB 240";
        if (linha.startsWith(u"PAY")) return cnab240 ? 240 : 600;
        if (linha.startsWith(u"TRL")) return cnab240 ? 0 : 100;
        return std::nullopt;
    }
    for (const auto& r : RegrasTamanho)
        if (Casa(r, banco, leiaute)) return r.tamanho;
    return 0;
}

void Falha(const QString& mensagem) {
    MessageDlg(mensagem, TMsgDlgType::mtInformation, mbOK);
    ErroArquivoRemessa = 1;
}

// Columns from 1, read as a whole number; what holds none (a line too
// short, a letter) is -1, which no test expects, so it shows as its fault.
int Coluna(const QString& linha, int de, int ate) { return StrToIntDef(linha.mid(de - 1, ate - de + 1), -1); }

const QString FalhaHeader = QStringLiteral("Problemas com o Header do arquivo, tente gerá-lo novamente!");
const QString FalhaHeaderLote = QStringLiteral("Problemas com o Header do Lote, tente gerá-lo novamente!");
const QString FalhaFinal =
    QStringLiteral("Problemas com o final do arquivo, faltando o registro Trailler! Tente gerá-lo novamente!");
const QString FalhaLinhas = QStringLiteral("Faltando linhas no arquivo, tente gerá-lo novamente!");
const QString FalhaQtdeLancamentos = QStringLiteral(
    "A quantidade de títulos/lançamentos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!");
const QString FalhaQtdeTitulos =
    QStringLiteral("A quantidade de títulos que deveriam ser enviados ao banco,\rnão confere com a quantidade gerada!");

QString FalhaTrailler(int linha) {
    return QStringLiteral("Problemas com o registro Trailler(linha %1)! Tente gerá-lo novamente!").arg(linha);
}

// The file's records as the structure's check sees them: the first two,
// the last and how many; one empty line stands for none.
struct TArquivoLido {
    QStringList linhas;  // the first two
    QString ultima;
    int quantidade = 0;
    const QString& Ultima() const { return quantidade ? ultima : linhas.front(); }
    int Quantidade() const { return std::max(quantidade, 1); }
};

// What the steps found, read from the disk once, line after line, so that
// the file is never held whole: the first line of a wrong length, the
// lines the structure's check reads and the fields' faults.
struct TLeitura {
    TArquivoLido arquivo;
    std::optional<qint64> tamanhoErrado;
    QStringList falhasDosCampos;
};

TLeitura Le(int banco, const QString& leiaute) {
    TLeitura leitura;
    TArquivoLido& a = leitura.arquivo;
    ArqRemessa.Reset(ArqRemessa.FileName());
    while (!ArqRemessa.Eof()) {
        const QString linha = ArqRemessa.ReadLn();
        const qint64 numero = ++a.quantidade;
        if (!leitura.tamanhoErrado) {
            const std::optional<int> esperado = TamanhoEsperado(banco, leiaute, linha);
            if (esperado && linha.size() != *esperado) leitura.tamanhoErrado = numero;
        }
        if (a.linhas.size() < 2) a.linhas << linha;
        a.ultima = linha;
        FalhasDaLinha(numero, linha, leitura.falhasDosCampos);
    }
    ArqRemessa.Close();
    if (a.linhas.isEmpty()) a.linhas << QString();
    return leitura;
}

// The CNAB 240 structure: file header, lote header, trailer, counts.
bool EstruturaCnab240(int banco, const TArquivoLido& a, const TF_Enviar_Pagamento_Banco_Senha& s) {
    if (Coluna(a.linhas[0], 1, 3) != banco || Coluna(a.linhas[0], 8, 8) != 0) {
        Falha(FalhaHeader);
        return false;
    }
    const QString segunda = a.linhas.size() > 1 ? a.linhas[1] : QString();
    if (Coluna(segunda, 1, 3) != banco || Coluna(segunda, 8, 8) != 1) {
        Falha(FalhaHeaderLote);
        return false;
    }
    const bool semFinal = banco == 1 || banco == 399;
    if (Coluna(a.Ultima(), 8, 8) != 9) Falha(semFinal ? FalhaFinal : FalhaTrailler(a.Quantidade()));
    if (s.QtdeRegistrosArquivo - s.QtdeRegistrosControle != QtdeDetalhes)
        Falha(banco == 1 ? FalhaQtdeLancamentos : FalhaQtdeTitulos);
    return true;
}

// The fixed-width layouts whose trailer carries the record count in its last six columns.
bool EstruturaComContagem(int largura, const TArquivoLido& a, const TF_Enviar_Pagamento_Banco_Senha& s) {
    const bool unibanco = largura == 320;
    if (Coluna(a.linhas[0], 1, 1) != 0 || Coluna(a.linhas[0], largura - 5, largura) != 1) {
        Falha(unibanco ? QStringLiteral("Problemas com o Header do arquivo(linha 1). Tente gerá-lo novamente!")
                       : FalhaHeader);
        return false;
    }
    if (Coluna(a.Ultima(), 1, 1) != 9) Falha(unibanco ? FalhaTrailler(a.Quantidade()) : FalhaFinal);
    else if (a.Quantidade() != Coluna(a.Ultima(), largura - 5, largura)) Falha(FalhaLinhas);
    const bool contagem = unibanco ? s.QtdeRegistrosArquivo + s.QtdeRegistrosControle == QtdeDetalhes
                                   : a.Quantidade() - 2 == QtdeDetalhes;
    if (!contagem) Falha(FalhaQtdeTitulos);
    return true;
}

void EstruturaCitibank(const TArquivoLido& a) {
    if (!a.Ultima().startsWith(u"TRL")) Falha(FalhaTrailler(a.Quantidade()));
    else if (a.Quantidade() != Coluna(a.Ultima(), 4, 18) + 1) Falha(FalhaLinhas);
}

// False when a header fault ended the check.
bool PassoEstrutura(int banco, const QString& leiaute, const TF_Enviar_Pagamento_Banco_Senha& s, const TArquivoLido& a) {
    if (banco == 237 && leiaute == u"CNAB 500") return EstruturaComContagem(500, a, s);
    if (banco == 409) return EstruturaComContagem(320, a, s);
    if (banco == 745) {
        EstruturaCitibank(a);
        return true;
    }
    // Any file of 240 columns is a CNAB 240 one, whatever its bank: an
    // empty or cut file must not pass on its length alone.
    if (TamanhoEsperado(banco, leiaute, QString()) == 240) return EstruturaCnab240(banco, a, s);
    return true;
}

// The first faults of the fields, and how many more.
void PassoCampos(const QStringList& falhas) {
    constexpr int Mostradas = 10;
    if (falhas.isEmpty()) return;
    QString mensagem = QStringLiteral("O arquivo tem valores que o banco recusa:\r") + falhas.mid(0, Mostradas).join(u'\r');
    if (falhas.size() > Mostradas) mensagem += QStringLiteral("\re mais %1.").arg(falhas.size() - Mostradas);
    Falha(mensagem + QStringLiteral("\rCorrija os dados dos itens e gere o arquivo novamente!"));
}

}  // namespace

void ValidaArquivoRemessa(TF_Enviar_Pagamento_Banco_Senha& Senha, TF_Enviar_Pagamento_Banco& Envio) {
    const int banco = int(Envio.Q_Pagamento->FieldByName("codigo_banco").AsInteger());
    const QString leiaute = Envio.Q_Pagamento->FieldByName("LEIAUTE_PAGFOR").AsString();
    const TLeitura leitura = Le(banco, leiaute);
    if (leitura.tamanhoErrado)
        Falha(QStringLiteral("Arquivo com erro na linha %1 (Tamanho inválido).\rTente gerá-lo novamente!").arg(*leitura.tamanhoErrado));
    if (PassoEstrutura(banco, leiaute, Senha, leitura.arquivo) &&
        EmCentavos(Senha.SomaValoresPagamento) != EmCentavos(Senha.ValorTotalPagar))
        Falha(QStringLiteral("O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!"));
    PassoCampos(leitura.falhasDosCampos);
}
