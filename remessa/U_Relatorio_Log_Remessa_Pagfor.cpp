#include "remessa/U_Relatorio_Log_Remessa_Pagfor.h"

#include "platform/report/ReportColumns.h"

namespace {

// The supplier's heading stands over its code and its name.
const TQRColumn Colunas[] = {
    {"Chave", "SEQUENCIAL_TITULO_PAGAR", 0, 60},
    {"Título", "NUMERO_TITULO", 66, 90},
    {"Fornecedor", "CODIGO_FORNECEDOR", 162, 60, TAlignment::taRightJustify},
    {{}, "RAZAO_SOCIAL", 228, 200},
    {"Observação", "OBSERVACAO", 434, 284},
};

}  // namespace

TF_Relatorio_Log_Remessa_Pagfor* F_Relatorio_Log_Remessa_Pagfor = nullptr;

TF_Relatorio_Log_Remessa_Pagfor::TF_Relatorio_Log_Remessa_Pagfor() {
    Name = QStringLiteral("F_Relatorio_Log_Remessa_Pagfor");
    for (const char* linha : {"SELECT L.*,", "P.NUMERO_TITULO,", "F.RAZAO_SOCIAL", "FROM TORVA_FIN.LOG_REMESSA_PAGFOR L,",
                              "TORVA_FIN.TITULO_PAGAR P,", "TORVA_MAT.FORNECEDOR F",
                              "WHERE L.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR (+)",
                              "AND P.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR (+)",
                              "AND L.SEQUENCIAL_PAGAMENTO = :SEQUENCIAL_PAGAMENTO"})
        Q_Relatorio.SQL.Add(QString::fromLatin1(linha));
    DataSet = &Q_Relatorio;
    ReportTitle = QStringLiteral("Inconsistências Arquivo Remessa Pag-For");
    QRLabel1->Caption = ReportTitle;

    QRBand2->Height = 110;
    QRLabel2 = NaBanda<TQRLabel>(*QRBand2, "QRLabel2", 0, 56);
    QRLabel11 = NaBanda<TQRLabel>(*QRBand2, "QRLabel11", 0, 74);
    QRLabel3 = NaBanda<TQRLabel>(*QRBand2, "QRLabel3", 0, 92);

    ColumnHeaderBand1 = AddBand(TQRBandType::rbColumnHeader, "ColumnHeaderBand1");
    ColumnHeaderBand1->Height = 18;
    ColumnHeaderBand1->Color = QColor(192, 192, 192);
    DetailBand1 = AddBand(TQRBandType::rbDetail, "DetailBand1");
    DetailBand1->Height = 16;
    for (const TQRColumn& c : Colunas) {
        if (!c.Heading.isEmpty()) AddColumnHeading(*ColumnHeaderBand1, c, 1, TQRHeadingFit::Text)->Transparent = true;
        TQRDBText* campo = AddColumnField(*DetailBand1, c, &Q_Relatorio, 1, c.DataField);
        // A reason or a name is read whole: it wraps in its column and the line grows.
        campo->AutoStretch = c.DataField == u"RAZAO_SOCIAL" || c.DataField == u"OBSERVACAO";
    }
}
