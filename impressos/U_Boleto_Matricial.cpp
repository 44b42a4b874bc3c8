#include "impressos/U_Boleto_Matricial.h"

#include "frame/U_RotinasBD.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/ui/Interaction.h"

namespace {

// "Nota Fiscal: " and the title's invoice observations, when the company is
// a cooperative's.
QString BlocoObservacao(TDataSet& dados) {
    if (LeConfiguracao(QStringLiteral("CODIGO_COOPERATIVA")).toDouble() <= 0) return {};
    auto q = NovaQuery({"select Observacao2 from TORVA_FIN.TITULO_RECEBER_OBSERVACAO",
                        "where sequencial_titulo_receber = :seq"});
    q->ParamByName("seq").SetAsInteger(dados.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsInteger());
    q->Open();
    QString bloco;
    for (; !q->Eof(); q->Next())
        bloco += (bloco.isEmpty() ? QStringLiteral("Nota Fiscal: ") : QStringLiteral("/")) + q->FieldByName("Observacao2").AsString();
    return bloco;
}

void Imprime(TRDprint& impressora, const TCampoBoleto& campo, const TBoletoAtual& boleto) {
    const std::optional<QString> texto = campo.conteudo(boleto);
    if (!texto) return;
    const int coluna = campo.terminaNaColuna ? campo.coluna + 1 - int(texto->size()) : campo.coluna;
    if (campo.fontes)
        impressora.ImpF(campo.linha, coluna, *texto, campo.fontes);
    else
        impressora.Imp(campo.linha, coluna, *texto);
}

[[noreturn]] void Recusa(const QString& mensagem) {
    MessageDlg(mensagem, TMsgDlgType::mtError, mbOK);
    Abort();
}

// Another title of the company's bank than the one given holding the number given.
const QStringList OutroDoBanco{"from TORVA_FIN.TITULO_RECEBER o, TORVA_FIN.TITULO_RECEBER t",
                               "where t.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber",
                               "and o.CODIGO_EMPRESA = t.CODIGO_EMPRESA and o.CODIGO_BANCO = t.CODIGO_BANCO",
                               "and o.NUMERO_TITULO_BANCO = :numero_titulo_banco",
                               "and o.SEQUENCIAL_TITULO_RECEBER <> t.SEQUENCIAL_TITULO_RECEBER"};

// The bank's number of a title: it keeps the one it was given, and one
// number goes to one title of the company's bank. The number is text, as
// Oracle converts it: "1000" and not "1000.0".
void ConfereNumero(double sequencialTitulo, double numeroBoleto) {
    const QString numero = FloatToStr(numeroBoleto);
    auto proprio = NovaQuery({"select NUMERO_TITULO, NUMERO_TITULO_BANCO from TORVA_FIN.TITULO_RECEBER",
                              "where SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber",
                              "and NUMERO_TITULO_BANCO <> :numero_titulo_banco"});
    proprio->ParamByName("sequencial_titulo_receber").SetAsFloat(sequencialTitulo);
    proprio->ParamByName("numero_titulo_banco").SetAsString(numero);
    proprio->Open();
    if (!proprio->IsEmpty())
        Recusa("O título " + proprio->Fields(0).AsString() + " já tem o boleto número " + proprio->Fields(1).AsString() +
               ": nenhum boleto foi impresso agora. Atualize a lista de títulos!");
    auto outro = NovaQuery(QStringList{"select o.NUMERO_TITULO"} + OutroDoBanco);
    outro->ParamByName("sequencial_titulo_receber").SetAsFloat(sequencialTitulo);
    outro->ParamByName("numero_titulo_banco").SetAsString(numero);
    outro->Open();
    if (!outro->IsEmpty())
        Recusa("O boleto número " + numero + " já foi dado ao título " + outro->Fields(0).AsString() +
               " deste banco: nenhum boleto foi impresso agora. Informe outro número inicial.");
}

struct TBoletoImpresso {
    double titulo, boleto;
};

// All the titles or none, in one transaction: a title that got another
// number since the check, or a number another title got since, is not
// given, and the titles marked before it are marked no more.
void MarcaImpressos(const std::vector<TBoletoImpresso>& impressos) {
    auto q = NovaQuery(QStringList{"update TORVA_FIN.TITULO_RECEBER",
                                   "set NUMERO_TITULO_BANCO = :numero_titulo_banco, SITUACAO = 'I'",
                                   "where SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber",
                                   "and (NUMERO_TITULO_BANCO IS NULL OR NUMERO_TITULO_BANCO = :numero_titulo_banco)",
                                   "and not exists (select 1"} +
                       OutroDoBanco + QStringList{")"});
    TDatabase& db = q->Database();
    db.StartTransaction();
    try {
        for (const TBoletoImpresso& i : impressos) {
            q->ParamByName("numero_titulo_banco").SetAsString(FloatToStr(i.boleto));
            q->ParamByName("sequencial_titulo_receber").SetAsFloat(i.titulo);
            q->ExecSQL();
            if (q->RowsAffected() != 1) ConfereNumero(i.titulo, i.boleto);
        }
        db.Commit();
    } catch (...) {
        if (db.InTransaction()) db.Rollback();
        throw;
    }
}

}  // namespace

QString TBoletoAtual::Texto(const char* coluna) const { return dados.FieldByName(QLatin1String(coluna)).AsString(); }

double TBoletoAtual::Valor(const char* coluna) const { return dados.FieldByName(QLatin1String(coluna)).AsFloat(); }

QString Numero2(double valor) { return FormatFloat(QStringLiteral("#,##0.00"), valor); }
QString Numero0(double valor) { return FormatFloat(QStringLiteral("#,##0"), valor); }
QString Moeda(double valor) { return CurrToStr(valor); }

QString EnderecoBairro(const TBoletoAtual& b) { return b.Texto("ENDERECO") + " - " + b.Texto("BAIRRO"); }
QString CepCidade(const TBoletoAtual& b) { return b.Texto("CEP") + " - " + b.Texto("CIDADE"); }
QString CepCidadeUf(const TBoletoAtual& b) { return CepCidade(b) + " - " + b.Texto("UF"); }
QString RazaoSocialCnpj(const TBoletoAtual& b) { return b.Texto("RAZAO_SOCIAL") + " - " + b.Texto("CNPJ_CLIENTE"); }

QString ObservacaoLinha1(const TBoletoAtual& b) { return b.observacao.left(55); }
QString ObservacaoLinha2(const TBoletoAtual& b) { return b.observacao.mid(55, 111); }

void ImprimeBoletos(TDataSet& dados, TRDprint& impressora, const TLeiauteBoleto& leiaute) {
    ExigeSessaoSemTransacao(QStringLiteral("A impressão dos boletos"));
    dados.Open();
    double numero = dados.FieldByName("numero_primeiro_boleto").AsFloat();
    // Before a page is laid out: a number another title holds is refused.
    for (dados.First(); !dados.Eof(); dados.Next(), numero += 1)
        ConfereNumero(dados.FieldByName("sequencial_titulo_receber").AsFloat(), numero);
    numero = dados.FieldByName("numero_primeiro_boleto").AsFloat();
    dados.First();
    if (leiaute.pagina) {
        impressora.FonteTamanhoPadrao = leiaute.pagina->fontePadrao;
        impressora.TamanhoQteColunas = leiaute.pagina->colunas;
        impressora.TamanhoQteLinhas = leiaute.pagina->linhas;
        if (leiaute.pagina->lpp) impressora.TamanhoQteLPP = *leiaute.pagina->lpp;
    }
    // The titles are marked only once the user accepted the printer, so a
    // cancelled print leaves every title as it was.
    std::vector<TBoletoImpresso> impressos;
    impressora.Abrir();
    while (!dados.Eof()) {
        const TBoletoAtual boleto{dados, numero, leiaute.comObservacao ? BlocoObservacao(dados) : QString()};
        for (const TCampoBoleto& campo : leiaute.campos) Imprime(impressora, campo, boleto);
        impressos.push_back({dados.FieldByName("sequencial_titulo_receber").AsFloat(), numero});
        dados.Next();
        numero += 1;
        if (!dados.Eof()) impressora.Novapagina();
    }
    if (impressora.Setup()) MarcaImpressos(impressos);
    impressora.Fechar();
}
