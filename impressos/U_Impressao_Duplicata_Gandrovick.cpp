#include "impressos/U_Impressao_Duplicata_Gandrovick.h"

#include "frame/U_RotinasTexto.h"
#include "host/U_Nota_Faturada.h"
#include "impressos/U_Arquivo_Impressao.h"
#include "impressos/U_Duplicata.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/extenso/Extenso.h"

namespace {

const QString ESC_SI = QStringLiteral("\x1b\x0f");   // condensed print
const QString ESC_DC2 = QStringLiteral("\x1b\x12");  // condensed print off
constexpr int LinhasPorDuplicata = 36;

void AbreDuplicatas(TQuery& q, const QString& sqlBase) {
    q.Close();
    q.SQL.Clear();
    q.SQL.SetText(sqlBase);
    q.SQL.Add("and nf.sequencial_nota_saida in ( SELECT NUMERO FROM TORVA.CLAUSULA_IN WHERE CHAVE = 0) ");
    q.SQL.Add("order by nf.nota_saida");
    q.Open();
}

// Invoices without titles still have duplicatas when their load list was distributed.
bool TemDistribuicao(TF_Nota_Faturada& f) {
    TQuery& q = *f.Q_Qtde_Distribuicao;
    q.Close();
    q.ParamByName("SEQUENCIAL_ROMANEIO").SetAsFloat(f.DS_Nota->FieldByName("SEQUENCIAL_ROMANEIO").AsFloat());
    q.Open();
    return q.FieldByName("QUANTIDADE").AsFloat() > 0;
}

void CalculaExtenso(TF_Nota_Faturada& f, double valor) {
    f.Extenso->SetValue(valor);
    f.ValorExtenso = f.Extenso->Text();
    const QString palavras = MaiusculasAscii(f.ValorExtenso);
    f.LinhaExtenso1 = palavras.mid(0, 90);
    f.LinhaExtenso2 = palavras.mid(90, 90);
    f.LinhaExtenso3 = palavras.mid(180, 90);
}

QStringList LinhasDuplicata(TF_Nota_Faturada& f) {
    TDataSet& d = *f.Q_Duplicata;
    auto t = [&](const char* coluna) { return d.FieldByName(QLatin1String(coluna)).AsString(); };
    CalculaExtenso(f, d.FieldByName("valor").AsFloat());
    QStringList linhas(LinhasPorDuplicata);
    linhas[0] = ESC_SI;
    linhas[5] = Brancos(90) + t("data_emissao");
    linhas[9] = Brancos(38) + FormatFloat(QStringLiteral("000000"), d.FieldByName("nota_saida").AsFloat()) + Brancos(17) +
                FormatFloat(QStringLiteral("###,###,##0.00"), d.FieldByName("valor").AsFloat()) + Brancos(17) +
                t("numero_titulo") + Brancos(9) + t("data_vencimento");
    linhas[16] = Brancos(47) + t("razao_social");
    linhas[17] = Brancos(47) + t("endereco");
    linhas[18] = Brancos(47) + TiraBrancos(t("descricao")) + Brancos(54) + t("uf");
    linhas[19] = Brancos(47) + t("descricao") + " - " + t("uf") + Brancos(43) + t("cep");
    linhas[20] = Brancos(47) + t("endereco");
    linhas[21] = Brancos(47) + t("cgc") + Brancos(43) + t("inscricao_estadual");
    linhas[24] = Brancos(47) + f.LinhaExtenso1;
    linhas[25] = Brancos(47) + f.LinhaExtenso2;
    linhas[26] = Brancos(47) + f.LinhaExtenso3;
    return linhas;
}

// Writes the duplicatas of the query's rows; the titles they are of.
QList<double> EscreveDuplicatas(TF_Nota_Faturada& f) {
    QList<double> titulos;
    for (TQuery& q = *f.Q_Duplicata; !q.Eof(); q.Next()) {
        for (const QString& linha : LinhasDuplicata(f)) f.ArquivoDuplicata.WriteLn(linha);
        titulos << q.FieldByName("sequencial_titulo_receber").AsFloat();
    }
    return titulos;
}

}  // namespace

void ImpressaoDuplicataGandrovick(TF_Nota_Faturada* F_Nota_Faturada) {
    TF_Nota_Faturada& f = *F_Nota_Faturada;
    QList<double> titulos;
    const QString caminho = GravaArquivoImpressao(f.ArquivoDuplicata, QStringLiteral("Dup.txt"), [&] {
        // The fallback text is used for this call only: the host's base
        // text stays for the next one.
        AbreDuplicatas(*f.Q_Duplicata, f.SQL_Base);
        if (f.Q_Duplicata->IsEmpty() && TemDistribuicao(f))
            AbreDuplicatas(*f.Q_Duplicata, f.Q_Duplicata_Sem_Titulo->SQL.Text());
        titulos = EscreveDuplicatas(f);
        f.ArquivoDuplicata.WriteLn(ESC_DC2);
    });
    if (titulos.isEmpty()) return;
    // Only once the printer took them, as a cheque is numbered: a duplicata
    // a failed job never printed stays to be printed.
    EnviaArquivoImpressao(caminho);
    MarcaDuplicatasImpressas(titulos);
}
