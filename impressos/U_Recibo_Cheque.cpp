#include "impressos/U_Recibo_Cheque.h"

#include "frame/U_RotinasBD.h"
#include "frame/forms/U_Relatorio_Default.h"
#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "platform/report/ReportPages.h"

#include <cmath>

namespace {

const char* const Meses[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                             "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

const QString MascaraValor = QStringLiteral("##,###,##0.00");

// The payments a receipt acknowledges: titles of the company, a title that
// is itself a receipt ('REC') only when it comes from origin 'F'.
QStringList PagamentosRecibo(const QString& in, bool bancoObrigatorio) {
    QStringList sql = {
        "  FROM TORVA_FIN.MOVIMENTO_BANCARIO M, TORVA_FIN.PAGAMENTO_TITULO P, TORVA_FIN.TITULO_PAGAR T,",
        "       TORVA_FIN.ESPECIE_TITULO ES, TORVA_FIS.EMPRESA E, TORVA_FIN.CONTA_CORRENTE CC, TORVA_FIN.AGENCIA A,",
        "       TORVA_FIN.BANCO B, TORVA_MAT.FORNECEDOR F, TORVA_FIS.CONTA_CONTABIL CA1, TORVA_FIS.CONTA_CONTABIL CA2,",
        "       TORVA_FIS.CONTA_CONTABIL CD1, TORVA_FIS.CONTA_CONTABIL CD2",
        " WHERE P.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO",
        "   AND T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR",
        "   AND ES.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO",
        "   AND E.CODIGO_EMPRESA = T.CODIGO_EMPRESA",
        "   AND CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE",
        "   AND A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA",
        "   AND B.CODIGO_BANCO = A.CODIGO_BANCO",
        "   AND T.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR (+)",
        "   AND P.CONTA_ACRESCIMO1 = CA1.CODIGO_CONTA_CONTABIL (+)",
        "   AND P.CONTA_ACRESCIMO2 = CA2.CODIGO_CONTA_CONTABIL (+)",
        "   AND P.CONTA_DESCONTO1 = CD1.CODIGO_CONTA_CONTABIL (+)",
        "   AND P.CONTA_DESCONTO2 = CD2.CODIGO_CONTA_CONTABIL (+)",
        "   AND T.CODIGO_EMPRESA = :empresa",
        "   AND ((ES.CODIGO_ESPECIE <> 'REC' AND T.ORIGEM <> 'F') OR T.ORIGEM = 'F')"};
    if (bancoObrigatorio) sql << "   AND T.CODIGO_BANCO IS NOT NULL";
    sql << "   AND M.SEQUENCIAL_MOVIMENTO_BANCARIO IN (" + in + ")"
        << "   AND M.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAl_conta_corrente";
    return sql;
}

// What tells apart the receipts of one cheque: the payee the titles are of.
const char* const PagadoRecibo =
    "       TORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR) RAZAO_SOCIAL, F.ENDERECO || ' ' || F.NUMERO ENDERECO,"
    "       F.UF, F.CIDADE, F.CGC,";

const char* const TitulosPagosCheque =
    "       TORVA_FIN.F_TITULOS_PAGOS_CHEQUE(M.SEQUENCIAL_MOVIMENTO_BANCARIO) TITULOS_PAGOS_CHEQUE,";

// A receipt per cheque and payee of the titles it paid, with their sums;
// one per cheque that paid no title, of its own amount. Each carries the
// host's wording of the cheque's titles, with how many the receipt
// acknowledges and how many the cheque paid.
QStringList Recibos(const QString& in, bool bancoObrigatorio) {
    QStringList sql = {
        "SELECT M.SEQUENCIAL_MOVIMENTO_BANCARIO, M.CODIGO_ESPECIE_MOVIMENTO, M.DOCUMENTO, M.DATA,",
        "       SUM(P.VALOR_BRUTO) VALOR_BRUTO, SUM(P.ACRESCIMO1) ACRESCIMO1, SUM(P.ACRESCIMO2) ACRESCIMO2,",
        "       SUM(P.DESCONTO1) DESCONTO1, SUM(P.DESCONTO2) DESCONTO2, SUM(P.VALOR_LIQUIDO) VALOR_LIQUIDO,", PagadoRecibo,
        "       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.CIDADE CIDADE_EMPRESA, B.CODIGO_BANCO || ' - ' || B.NOME NOME_BANCO,",
        TitulosPagosCheque, "       COUNT(*) QTDE_TITULOS_RECIBO,",
        "       (SELECT COUNT(*) FROM TORVA_FIN.PAGAMENTO_TITULO PC",
        "         WHERE PC.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO",
        "           AND PC.SEQUENCIAL_TITULO_PAGAR > 0) QTDE_TITULOS_CHEQUE"};
    sql << PagamentosRecibo(in, bancoObrigatorio)
        << " GROUP BY M.SEQUENCIAL_MOVIMENTO_BANCARIO, M.CODIGO_ESPECIE_MOVIMENTO, M.DOCUMENTO, M.DATA,"
        << "          TORVA_FIN.DESCRICAO_TITULO(T.SEQUENCIAL_TITULO_PAGAR), F.ENDERECO || ' ' || F.NUMERO, F.UF, F.CIDADE,"
        << "          F.CGC, E.RAZAO_SOCIAL, E.CIDADE, B.CODIGO_BANCO || ' - ' || B.NOME"
        << "UNION ALL"
        << "SELECT M.SEQUENCIAL_MOVIMENTO_BANCARIO, M.CODIGO_ESPECIE_MOVIMENTO, M.DOCUMENTO, M.DATA,"
        << "       M.VALOR, 0, 0, 0, 0, M.VALOR, M.NOMINAL, NULL, NULL, NULL, NULL, E.RAZAO_SOCIAL, E.CIDADE,"
        << "       B.CODIGO_BANCO || ' - ' || B.NOME," << TitulosPagosCheque << "       0, 0"
        << "  FROM TORVA_FIN.MOVIMENTO_BANCARIO M, TORVA_FIS.EMPRESA E, TORVA_FIN.CONTA_CORRENTE CC, TORVA_FIN.AGENCIA A,"
        << "       TORVA_FIN.BANCO B"
        << " WHERE NOT EXISTS (SELECT 1 FROM TORVA_FIN.PAGAMENTO_TITULO P"
        << "                    WHERE P.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO_BANCARIO"
        << "                      AND P.SEQUENCIAL_TITULO_PAGAR > 0)"
        << "   AND E.CODIGO_EMPRESA = :empresa"
        << "   AND CC.SEQUENCIAL_CONTA_CORRENTE = M.SEQUENCIAL_CONTA_CORRENTE"
        << "   AND A.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA"
        << "   AND B.CODIGO_BANCO = A.CODIGO_BANCO"
        << "   AND M.SEQUENCIAL_MOVIMENTO_BANCARIO IN (" + in + ")"
        << "   AND M.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAl_conta_corrente"
        << " ORDER BY DOCUMENTO, DATA";
    return sql;
}

// The titles of the receipts, each with the receipt it belongs to, as the
// host names a title ("DP-4521").
QStringList TitulosRecibos(const QString& in, bool bancoObrigatorio) {
    QStringList sql = {"SELECT M.SEQUENCIAL_MOVIMENTO_BANCARIO,", PagadoRecibo,
                       "       TRIM(ES.CODIGO_ESPECIE) || '-' || TRIM(T.NUMERO_TITULO) TITULO"};
    sql << PagamentosRecibo(in, bancoObrigatorio) << " ORDER BY M.SEQUENCIAL_MOVIMENTO_BANCARIO, T.SEQUENCIAL_TITULO_PAGAR";
    return sql;
}

// The receipt a row of either query is of.
QString Recibo(TDataSet& q) {
    QStringList chave;
    for (const char* coluna : {"SEQUENCIAL_MOVIMENTO_BANCARIO", "RAZAO_SOCIAL", "ENDERECO", "UF", "CIDADE", "CGC"})
        chave << q.FieldByName(QLatin1String(coluna)).AsString();
    return chave.join(u'\x1f');
}

}  // namespace

QString LinhaDataRecibo(const QString& cidade, int dia, int mes, int ano) {
    const QString nome = mes >= 1 && mes <= 12 ? QString::fromUtf8(Meses[mes - 1]) : QString();
    return cidade.toUpper() + QStringLiteral(", ") + QString::number(dia).rightJustified(2, u'0') + QStringLiteral(" de ") +
           nome + QStringLiteral(" de ") + QString::number(ano);
}

TF_Recibo_Cheque::TF_Recibo_Cheque() {
    Name = QStringLiteral("F_Recibo_Cheque");
    Q_Recibo.FieldDefs.push_back({QStringLiteral("RELACAO_TITULOS"), TFieldType::ftString, 4000, true});
    Q_Recibo.BeforeOpen = [this](TDataSet&) { ListaTitulos(); };
    Q_Recibo.OnCalcFields = [this](TDataSet& q) {
        // The host words the titles of a cheque its own way; a receipt that
        // acknowledges fewer than the cheque paid lists its own.
        const bool todos = q.FieldByName("QTDE_TITULOS_RECIBO").AsInteger() == q.FieldByName("QTDE_TITULOS_CHEQUE").AsInteger();
        q.FieldByName("RELACAO_TITULOS")
            .SetAsString(todos ? q.FieldByName("TITULOS_PAGOS_CHEQUE").AsString() : titulos_.value(Recibo(q)));
    };
    ReportTitle = QStringLiteral("R E C I B O");
    DataSet = &Q_Recibo;
    PrintIfEmpty = false;
    BeforePrint = [this](TQuickRep& r, bool& p) { F_Recibo_ChequeBeforePrint(r, p); };

    QRBand1 = AddBand(TQRBandType::rbDetail, QStringLiteral("QRBand1"));
    QRBand1->Height = 520;
    QRBand1->BeforePrint = [this](TQRBand& b, bool& p) { QRBand1BeforePrint(b, p); };
    TQRBand& b = *QRBand1;
    auto texto = [&](const char* legenda, int left, int top, int width = 0) {
        auto* l = NaBanda<TQRLabel>(b, {}, left, top, width);
        l->Caption = QString::fromUtf8(legenda);
        return l;
    };
    auto campo = [&](const char* nome, int left, int top, int width, const QString& mascara = {}) {
        auto* d = NaBanda<TQRDBText>(b, QString::fromLatin1(nome), left, top, width);
        d->DataSet = &Q_Recibo;
        d->DataField = QString::fromLatin1(nome);
        d->Mask = mascara;
        if (!mascara.isEmpty()) d->Alignment = TAlignment::taRightJustify;
        return d;
    };

    auto* titulo = texto("R E C I B O", 0, 10);
    titulo->Font.setPointSize(14);
    titulo->Font.setBold(true);
    texto("NUMERO DO CHEQUE:", 250, 14);
    campo("DOCUMENTO", 400, 14, 70)->Alignment = TAlignment::taRightJustify;
    texto("Banco: ", 490, 14);
    campo("NOME_BANCO", 540, 14, 178);
    LinhaHorizontal(b, {}, 40);
    const std::pair<const char*, const char*> valores[] = {
        {"VALOR............... R$", "VALOR_BRUTO"}, {"ACRÉSCIMOS.......... R$", "ACRESCIMO1"},
        {".....................R$", "ACRESCIMO2"},  {"DESCONTOS........... R$", "DESCONTO1"},
        {".....................R$", "DESCONTO2"},   {"LÍQUIDO............. R$", "VALOR_LIQUIDO"}};
    int top = 50;
    for (const auto& [legenda, nome] : valores) {
        texto(legenda, 380, top)->Font.setFamily(QStringLiteral("Courier New"));
        campo(nome, 570, top, 140, MascaraValor);  // room for the amount whose words are the longest
        top += 20;
    }
    LinhaHorizontal(b, {}, 176);
    QRLabel1 = NaBanda<TQRLabel>(b, QStringLiteral("QRLabel1"), 0, 190, 718);
    texto("A Importância de :", 0, 216);
    QRRichText1 = NaBanda<TQRLabel>(b, QStringLiteral("QRRichText1"), 130, 216, 588);
    QRRichText1->WordWrap = true;
    // The longest amount in words, some 190 characters, takes three lines.
    QRRichText1->Height = int(std::ceil(3 * LineHeight(QRRichText1->Font)));
    const int referente = QRRichText1->Bottom() + 8;
    texto("Referente a:", 0, referente);
    auto* relacao = campo("RELACAO_TITULOS", 130, referente, 588);
    relacao->AutoStretch = true;
    QRLabel4 = NaBanda<TQRLabel>(b, QStringLiteral("QRLabel4"), 0, 330, 718);
    QRLabel4->Alignment = TAlignment::taRightJustify;
    LinhaHorizontal(b, {}, 400, 300, 418);
    campo("RAZAO_SOCIAL", 300, 404, 418);
    campo("ENDERECO", 300, 422, 418);
    campo("CIDADE", 300, 440, 250);
    campo("UF", 560, 440, 40);
    texto("CNPJ/CPF", 300, 458);
    campo("CGC", 370, 458, 200);
}

void TF_Recibo_Cheque::Seleciona(const QList<double>& movimentos, double conta) {
    Q_Recibo.Close();
    const QString in = ParametrosIn(movimentos.size());
    const bool bancoObrigatorio = LeConfiguracao(QStringLiteral("obrigatorio_banco_pagar")).toInt() == 1;
    Q_Recibo.SQL.Assign(Recibos(in, bancoObrigatorio));
    Q_Titulos.SQL.Assign(TitulosRecibos(in, bancoObrigatorio));
    for (TQuery* q : {&Q_Recibo, &Q_Titulos}) {
        LigaParametrosIn(*q, movimentos);
        q->ParamByName("empresa").SetValue(EmpresaAtual());
        q->ParamByName("SEQUENCIAl_conta_corrente").SetAsFloat(conta);
    }
}

void TF_Recibo_Cheque::ListaTitulos() {
    titulos_.clear();
    Q_Titulos.Close();
    Q_Titulos.Open();
    for (; !Q_Titulos.Eof(); Q_Titulos.Next()) {
        QString& lista = titulos_[Recibo(Q_Titulos)];
        if (!lista.isEmpty()) lista += QStringLiteral(", ");
        lista += Q_Titulos.FieldByName("TITULO").AsString();
    }
    Q_Titulos.Close();
}

void TF_Recibo_Cheque::F_Recibo_ChequeBeforePrint(TQuickRep&, bool&) {
    Q_Recibo.Close();
    Q_Recibo.Open();
}

void TF_Recibo_Cheque::QRBand1BeforePrint(TQRBand&, bool&) {
    QRLabel1->Caption = QStringLiteral("Recebemos de ") + Q_Recibo.FieldByName("RAZAO_SOCIAL_EMPRESA").AsString().toUpper();
    // The net the receipt states, in figures beside "LÍQUIDO" and here in words.
    Extenso1.SetValue(Q_Recibo.FieldByName("VALOR_LIQUIDO").AsFloat());
    QRRichText1->Caption = Extenso1.Text().toUpper();
    const QDate data = ToQDate(Q_Recibo.FieldByName("DATA").AsDateTime());
    QRLabel4->Caption = LinhaDataRecibo(Q_Recibo.FieldByName("CIDADE_EMPRESA").AsString(), data.day(), data.month(), data.year());
}
