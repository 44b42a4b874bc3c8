#include "retorno/U_RetornoPagamento.h"

#include "frame/U_RotinasBD.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/core/TextFile.h"
#include "platform/db/Query.h"

namespace {

const TColunas CodigoBanco{1, 3}, TipoRegistro{8, 8}, FormaLancamento{12, 13}, SegmentoDetalhe{14, 14};
const struct {
    const char* coluna;
    TColunas colunas;
} Ocorrencias[] = {{"IR1", {231, 232}}, {"IR2", {233, 234}}, {"IR3", {235, 236}}, {"IR4", {237, 238}}, {"IR5", {239, 240}}};

// "DDMMYYYY" read with the short date format.
TDateTime LeData(const QString& campo) {
    return StrToDate(campo.left(2) + u'/' + campo.mid(2, 2) + u'/' + campo.mid(4, 4));
}

// An amount with two implied decimals.
double LeValor(const QString& campo) { return StrToFloat(campo) / 100; }

int ContaLinhas(const QString& caminho) {
    TTextFile arquivo;
    arquivo.Reset(caminho);
    int linhas = 0;
    for (; !arquivo.Eof(); ++linhas) arquivo.ReadLn();
    return linhas;
}

// Opening yields the placeholder row that fixes the columns; it goes at once.
void Esvazia(TQuery& retorno) {
    retorno.Close();
    retorno.Open();
    if (!retorno.IsEmpty()) retorno.Delete();
}

const TSegmentoRetorno* SegmentoTratado(const TLeitorRetorno& leitor, const QString& linha) {
    if (CampoBruto(linha, TipoRegistro) != u"3") return nullptr;
    const QString segmento = CampoBruto(linha, SegmentoDetalhe);
    for (const TSegmentoRetorno& s : leitor.Segmentos)
        if (segmento == s.Segmento) return leitor.Ignora && leitor.Ignora(linha) ? nullptr : &s;
    return nullptr;
}

// Each value goes through its column's type: texts are cut to their
// width, numbers are parsed, the empty text leaves the column empty.
void Grava(TQuery& retorno, const char* coluna, const QString& texto) { retorno.FieldByName(coluna).SetAsString(texto); }

QString Le(TQuery& retorno, const char* coluna) { return retorno.FieldByName(coluna).AsString(); }

void GravaFavorecido(TQuery& retorno, const QString& linha, const TSegmentoRetorno& s) {
    Grava(retorno, "FORNECEDOR", Campo(linha, s.Fornecedor));
    Grava(retorno, "BANCO", Campo(linha, s.Banco));
    const bool temConta = s.BancoDaConta == 0 || retorno.FieldByName("BANCO").AsFloat() == s.BancoDaConta;
    const auto daConta = [&](TColunas colunas) { return temConta ? Campo(linha, colunas) : QString(); };
    Grava(retorno, "AGENCIA", daConta(s.Agencia));
    Grava(retorno, "DIGITO_AGENCIA", daConta(s.DigitoAgencia));
    Grava(retorno, "CONTA_CORRENTE", daConta(s.Conta));
    Grava(retorno, "DIGITO_CONTA_CORRENTE", daConta(s.DigitoConta));
    // Built from what the columns kept, so leading zeros of numbers are gone.
    const QString banco = Le(retorno, "BANCO");
    Grava(retorno, "CAMPO_TOTAL",
          s.Resumo == TResumo::Conta && temConta
              ? banco + u'/' + Le(retorno, "AGENCIA") + u'-' + Le(retorno, "DIGITO_AGENCIA") + u'/' +
                    Le(retorno, "CONTA_CORRENTE") + u'-' + Le(retorno, "DIGITO_CONTA_CORRENTE")
              : banco + u'/' + Le(retorno, "FORNECEDOR"));
}

void GravaVeredito(TQuery& retorno, const QString& dataPagamento, TVeredito veredito) {
    if (veredito == TVeredito::Nenhum) return;
    const bool aceito = veredito != TVeredito::Rejeitado;
    Grava(retorno, "SITUACAO", aceito ? QStringLiteral("OK") : QStringLiteral("REJEITADO"));
    if (aceito) retorno.FieldByName("DATA_PAGAMENTO").SetAsDateTime(LeData(dataPagamento));
    else retorno.FieldByName("DATA_PAGAMENTO").Clear();
    retorno.FieldByName("AGENDAMENTO").SetAsInteger(veredito == TVeredito::Agendado ? 1 : 0);
}

struct TDetalhe {
    const QString& linha;
    const TSegmentoRetorno& segmento;
    const TReferencia& referencia;
    const TItemEnviado& item;
    int id;
    const QString& formaLancamento;
};

void PreencheLinha(const TLeitorRetorno& leitor, TQuery& retorno, const TDetalhe& d) {
    const TSegmentoRetorno& s = d.segmento;
    retorno.FieldByName("ID").SetAsInteger(d.id);
    GravaFavorecido(retorno, d.linha, s);
    Grava(retorno, "NUMERO_PAGAMENTO", d.referencia.NumeroPagamento);
    Grava(retorno, "TIPO", QStringLiteral("D"));
    const double valor = LeValor(Campo(d.linha, s.Valor));
    retorno.FieldByName("VALOR_DOCUMENTO").SetAsFloat(valor);
    retorno.FieldByName("VALOR_PAGAMENTO").SetAsFloat(valor);
    Grava(retorno, "TIPO_DOCUMENTO", QStringLiteral("00"));
    Grava(retorno, "FORMA_PAGAMENTO", d.formaLancamento);
    QStringList ocorrencias;
    for (const auto& o : Ocorrencias) {
        ocorrencias << Campo(d.linha, o.colunas);
        Grava(retorno, o.coluna, ocorrencias.last());
    }
    Grava(retorno, "NUMERO_TITULO", FloatToStr(d.item.SequencialTituloPagar));
    retorno.FieldByName("ID_TITULO_PAGAR_MODALIDADE").SetAsFloat(d.item.IdTituloPagarModalidade);

    const QString vencimento = Campo(d.linha, s.Vencimento);
    try {
        if (vencimento != u"00000000") retorno.FieldByName("DATA_VENCIMENTO").SetAsDateTime(LeData(vencimento));
    } catch (const EConvertError&) {
        retorno.FieldByName("DATA_VENCIMENTO").Clear();
    }
    const QString pagamento = Campo(d.linha, s.Pagamento);
    GravaVeredito(retorno, pagamento, leitor.Veredito(pagamento, ocorrencias));
    Grava(retorno, "CODIGO_BANCO", Campo(d.linha, CodigoBanco));
}

void AcrescentaLinha(const TLeitorRetorno& leitor, TQuery& retorno, const TDetalhe& detalhe) {
    retorno.Append();
    try {
        PreencheLinha(leitor, retorno, detalhe);
        retorno.Post();
    } catch (...) {
        retorno.Cancel();
        throw;
    }
}

}  // namespace

QString CampoBruto(const QString& Linha, TColunas Colunas) {
    if (Colunas.De <= 0) return {};
    return Linha.mid(Colunas.De - 1, Colunas.Ate - Colunas.De + 1);
}

QString Campo(const QString& Linha, TColunas Colunas) { return CampoBruto(Linha, Colunas).trimmed(); }

std::optional<TItemEnviado> LocalizaItemPagamento(const QString& Comentario, double Sequencial) {
    auto item = NovaQuery({"select " + Comentario + " rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade",
                           "  from torva_fin.item_pagamento_eletronico",
                           " where sequencial_item_pagamento = :sequencial and (retorno <> 'O' or retorno is null)"});
    item->ParamByName("sequencial").SetAsFloat(Sequencial);
    item->Open();
    if (item->IsEmpty()) return std::nullopt;
    return TItemEnviado{item->FieldByName("sequencial_titulo_pagar").AsFloat(),
                        item->FieldByName("id_titulo_pagar_modalidade").AsFloat()};
}

void ExecutaRetorno(const TLeitorRetorno& Leitor, TF_Processar_Retorno& Form) {
    TQuery& retorno = *Form.Q_Retorno;
    Esvazia(retorno);
    const QString caminho = Form.Edit2->Text();
    const int linhas = ContaLinhas(caminho);
    Form.repaint();
    if (Leitor.AposContagem) Leitor.AposContagem(Form);

    TTextFile arquivo;
    arquivo.Reset(caminho);
    QString formaLancamento;
    // Only handled details count, so in a file with its header and trailer
    // the end of the file stops the loop, not the bound.
    for (int tratados = 0; !arquivo.Eof() && tratados < linhas - 2;) {
        const QString linha = arquivo.ReadLn();
        if (Campo(linha, TipoRegistro) == u"1") {
            formaLancamento = Campo(linha, FormaLancamento);
            continue;
        }
        const TSegmentoRetorno* segmento = SegmentoTratado(Leitor, linha);
        if (!segmento) continue;
        const TReferencia referencia = Leitor.Referencia(Campo(linha, segmento->SeuNumero));
        if (referencia.Sequencial)
            if (const auto item = LocalizaItemPagamento(Leitor.Comentario, *referencia.Sequencial))
                AcrescentaLinha(Leitor, retorno, {linha, *segmento, referencia, *item, tratados + 1, formaLancamento});
        ++tratados;
    }
    arquivo.Close();
    retorno.First();
    if (Leitor.AoFim) Leitor.AoFim(Form);
}
