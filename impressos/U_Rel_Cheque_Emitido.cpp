#include "impressos/U_Rel_Cheque_Emitido.h"

#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "platform/report/ReportColumns.h"

#include <iterator>

namespace {

const QString MascaraValor = QStringLiteral("###,###,##0.00");

// Across the 740 pixels of a Letter page, each as wide as its heading or
// its widest value.
const TQRColumn Colunas[] = {
    {"Cta. Contabil", "CODIGO_CONTA_CONTABIL", 0, 86, TAlignment::taRightJustify},
    {"No. Título", "NUMERO_TITULO", 94, 80},
    {"No. Tit. Banco", "NUMERO_TITULO_BANCO", 178, 92},
    {"Data", "DATA", 274, 66},
    {"Cheque", "DOCUMENTO", 344, 56},
    {"Favorecido", "NOMINAL", 404, 236},
    {"Valor", "VALOR", 644, 96, TAlignment::taRightJustify, MascaraValor},
};

const TQRColumn& ColunaValor = Colunas[std::size(Colunas) - 1];

TQRExpr* Soma(TQRBand& banda, const QString& nome, TDataSet* dados) {
    TQRShape* linha = LinhaHorizontal(banda, {}, 0);
    linha->Left = ColunaValor.Left - 84;
    linha->Width = banda.Width() - linha->Left;
    return AddColumnSum(banda, ColunaValor, dados, 4, nome);
}

}  // namespace

TF_Rel_Cheque_Emitido::TF_Rel_Cheque_Emitido() {
    Name = QStringLiteral("F_Rel_Cheque_Emitido");
    Page.PaperSize = TQRPaperSize::Letter;
    DataSet = &Q_Relatorio;
    ReportTitle = QStringLiteral("Relação Cheques Emitidos");
    QRLabel1->Caption = ReportTitle;
    QRBand4->Enabled = false;
    Font.setPointSize(8);

    QRBand2->Height = 96;
    QRBand2->BeforePrint = [this](TQRBand& b, bool& p) { QRBand2BeforePrint(b, p); };
    QRLabel2 = NaBanda<TQRLabel>(*QRBand2, QStringLiteral("QRLabel2"), 0, 56);
    QRLabel2->Font.setPointSize(10);
    // The base's rules were drawn for A4.
    QRShape1->Width = QRBand2->Width();
    LinhaHorizontal(*QRBand2, QStringLiteral("QRShape3"), 94)->Width = QRBand2->Width();

    QRGroup1 = AddGroup(QStringLiteral("QRGroup1"));
    QRGroup1->Expression = QStringLiteral("CODIGO_FORNECEDOR");
    QRGroup1->Height = 20;
    NaBanda<TQRLabel>(*QRGroup1, {}, 0, 2)->Caption = QStringLiteral("Fornecedor");
    auto* fornecedor = NaBanda<TQRDBText>(*QRGroup1, QStringLiteral("QRDBText8"), 80, 2, QRGroup1->Width() - 80);
    fornecedor->AutoStretch = true;
    fornecedor->DataSet = &Q_Relatorio;
    fornecedor->DataField = QStringLiteral("RAZAO_SOCIAL_FORNECEDOR");

    QRBand3 = AddBand(TQRBandType::rbDetail, QStringLiteral("QRBand3"));
    QRBand3->Height = 16;
    for (const TQRColumn& c : Colunas) {
        AddColumnHeading(*QRBand2, c, 76);
        // A payee or a number longer than its column wraps in it and the line grows.
        AddColumnField(*QRBand3, c, &Q_Relatorio, 1, c.DataField)->AutoStretch = c.Mask.isEmpty();
    }

    QRBand6 = AddBand(TQRBandType::rbGroupFooter, QStringLiteral("QRBand6"));
    QRBand6->Height = 22;
    QRGroup1->FooterBand = QRBand6;
    QRExpr1 = Soma(*QRBand6, QStringLiteral("QRExpr1"), &Q_Relatorio);
    QRExpr1->ResetAfterPrint = true;
    QRBand5 = AddBand(TQRBandType::rbSummary, QStringLiteral("QRBand5"));
    QRBand5->Height = 22;
    QRExpr2 = Soma(*QRBand5, QStringLiteral("QRExpr2"), &Q_Relatorio);
}

void TF_Rel_Cheque_Emitido::Seleciona(const QList<double>& movimentos) {
    const QString in = ParametrosIn(movimentos.size());
    Q_Relatorio.Close();
    Q_Relatorio.SQL.Assign({
        "SELECT M.Documento, DECODE(T.Codigo_Cliente, NULL, F.Codigo_Conta_Contabil, C.Codigo_Conta_Contabil) Codigo_Conta_Contabil,",
        "       DECODE(T.Codigo_Fornecedor, NULL, C.Razao_Social, F.Razao_Social) RAZAO_SOCIAL_FORNECEDOR,",
        "       DECODE(T.Codigo_Fornecedor, NULL, C.Codigo_Cliente, F.Codigo_Fornecedor) Codigo_Fornecedor,",
        "       M.Nominal, P.Valor_Liquido Valor, T.Sequencial_Titulo_Pagar, T.Numero_Titulo, T.Numero_Titulo_Banco,",
        "       T.Data_Vencimento, M.Data",
        "  FROM TORVA_FIN.Movimento_Bancario M, TORVA_FIN.Pagamento_Titulo P, TORVA_FIN.Titulo_Pagar T,",
        "       TORVA_MAT.Fornecedor F, TORVA_FIN.Cliente C",
        " WHERE P.Sequencial_Movimento_Bancario = M.Sequencial_Movimento_Bancario",
        "   AND T.Sequencial_Titulo_Pagar = P.Sequencial_Titulo_Pagar",
        "   AND T.Codigo_Fornecedor = F.Codigo_Fornecedor (+)",
        "   AND T.Codigo_Cliente = C.Codigo_Cliente (+)",
        "   AND M.Sequencial_Movimento_Bancario IN (" + in + ")",
        "UNION ALL",
        "SELECT M.Documento, 0, M.Nominal, 0, M.Nominal, M.Valor, 0, NULL, NULL, NULL, M.Data",
        "  FROM TORVA_FIN.Movimento_Bancario M",
        " WHERE NOT EXISTS (SELECT 1 FROM TORVA_FIN.Pagamento_Titulo P",
        "                    WHERE P.Sequencial_Movimento_Bancario = M.Sequencial_Movimento_Bancario",
        "                      AND P.Sequencial_Titulo_Pagar > 0)",
        "   AND M.Sequencial_Movimento_Bancario IN (" + in + ")",
        " ORDER BY Data, Codigo_Fornecedor, Documento"});
    LigaParametrosIn(Q_Relatorio, movimentos);
}

void TF_Rel_Cheque_Emitido::QRBand2BeforePrint(TQRBand&, bool&) {
    QRLabel2->Caption = QStringLiteral("Banco: ") + (F_Impressao_Cheque_Morvent ? F_Impressao_Cheque_Morvent->Edit2->Text() : QString());
}
