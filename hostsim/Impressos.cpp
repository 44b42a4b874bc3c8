#include "hostsim/Impressos.h"

#include "frame/U_RotinasBD.h"
#include "hostsim/EnvioPagamento.h"

namespace {

void Escolhe(int chave, const QList<double>& numeros) {
    ApagaClausulaIn(chave);
    for (double numero : numeros) GravaClausulaIn(chave, numero);
}

}  // namespace

THostBoletos::THostBoletos(double notaSaida, double primeiroBoleto, std::shared_ptr<TSaidaTexto> saida) {
    Q_Boleto.Name = QStringLiteral("Q_Boleto");
    Q_Boleto.SQL.SetText(HostQueryText(QStringLiteral("Q_Boleto")));
    Q_Boleto.ParamByName("NOTA_SAIDA").SetAsFloat(notaSaida);
    Q_Boleto.ParamByName("NUMERO_PRIMEIRO_BOLETO").SetAsFloat(primeiroBoleto);
    RDprint.Saida = std::move(saida);
}

THostNotaFaturada::THostNotaFaturada(double sequencialNotaSaida, std::shared_ptr<TSaidaTexto> saida) {
    Form.SetCaption(QStringLiteral("Nota Faturada"));
    nota_.SQL.SetText("SELECT SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SEQUENCIAL_ROMANEIO FROM TORVA_MAT.NOTA_SAIDA "
                      "WHERE SEQUENCIAL_NOTA_SAIDA = :SEQUENCIAL_NOTA_SAIDA");
    nota_.ParamByName("SEQUENCIAL_NOTA_SAIDA").SetAsFloat(sequencialNotaSaida);
    nota_.Open();
    Form.DS_Nota = &nota_;
    Form.Extenso = &extenso_;
    duplicata_.Name = QStringLiteral("Q_Duplicata");
    Form.SQL_Base = HostQueryText(QStringLiteral("Q_Duplicata"));
    duplicata_.SQL.SetText(Form.SQL_Base);
    Form.Q_Duplicata = &duplicata_;
    rdprint_.Saida = std::move(saida);
    Form.RDprint_Duplicata = &rdprint_;
    qtdeDistribuicao_.SQL.SetText("SELECT COUNT(*) QUANTIDADE FROM TORVA_MAT.DISTRIBUICAO_ROMANEIO "
                                  "WHERE SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO");
    Form.Q_Qtde_Distribuicao = &qtdeDistribuicao_;
    duplicataSemTitulo_.SQL.SetText(HostQueryText(QStringLiteral("Q_Duplicata_Sem_Titulo")));
    Form.Q_Duplicata_Sem_Titulo = &duplicataSemTitulo_;
    Form.Q_Observacao = &observacao_;
}

void EscolheNotas(const QList<double>& sequenciaisNotaSaida) { Escolhe(0, sequenciaisNotaSaida); }
void EscolheTitulos(const QList<double>& sequenciaisTituloReceber) { Escolhe(2, sequenciaisTituloReceber); }
