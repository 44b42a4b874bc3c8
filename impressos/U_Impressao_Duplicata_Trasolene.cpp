#include "impressos/U_Impressao_Duplicata_Trasolene.h"

#include "frame/U_RotinasBD.h"
#include "frame/U_RotinasTexto.h"
#include "host/U_Nota_Faturada.h"
#include "impressos/U_Duplicata.h"
#include "platform/core/DateTime.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/extenso/Extenso.h"
#include "platform/textprint/RDprint.h"
#include "platform/ui/Interaction.h"

namespace {

const QStringList SqlDuplicatas{
    "select tr.sequencial_titulo_receber, tr.numero_titulo, tr.data_emissao,",
    "       decode(ct.impressao_vencimento_fat, 'O', tr.data_vencimento_original, tr.data_vencimento) data_vencimento,",
    "       tr.valor, tr.desconto, tr.data_desconto, tr.abatimento,",
    "       ec.descricao descricao_especie_cobranca,",
    "       c.razao_social, c.cep, c.cgc, c.tipo_pessoa, c.inscricao_estadual, c.uf,",
    "       c.endereco || ' ' || c.numero ENDERECO,",
    "       c.endereco_cobranca || ' ' || c.numero_cobranca",
    "         || decode(c.cep_cobranca, null, null, ' - CEP.' || c.cep_cobranca)",
    "         || decode(c.cidade_cobranca, null, null, ' - ' || c.cidade_cobranca)",
    "         || decode(c.uf_cobranca, null, null, '-' || c.uf_cobranca) praca_pagamento,",
    "       nvl(c.bairro_cobranca, nvl(c.bairro, ' - ')) bairro_cobranca,",
    "       c.cidade descricao,",
    "       decode(r.codigo_representante, null, null, r.codigo_representante || ' - ' || r.nome) representante,",
    "       decode(b.codigo_banco, null, null, b.codigo_banco || ' - ' || b.nome) banco,",
    "       to_char(ns.data_saida, 'DD') nota_dia_saida",
    "  from TORVA_FIN.TITULO_RECEBER tr, TORVA.CONFIG_TORVA ct, TORVA_FIN.ESPECIE_COBRANCA ec, TORVA_FIN.CLIENTE c,",
    "       TORVA_FIN.REPRESENTANTE r, TORVA_FIN.BANCO b, TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER rtr, TORVA_MAT.NOTA_SAIDA ns",
    " where tr.sequencial_titulo_receber in (select numero from TORVA.CLAUSULA_IN where chave = 2)",
    "   and tr.data_baixa is null",
    "   and ec.sequencial_especie_cobranca = tr.sequencial_especie_cobranca",
    "   and c.codigo_cliente = tr.codigo_cliente",
    "   and r.codigo_representante (+) = tr.codigo_representante",
    "   and b.codigo_banco (+) = tr.codigo_banco",
    "   and rtr.sequencial_titulo_receber (+) = tr.sequencial_titulo_receber",
    "   and ns.sequencial_nota_saida (+) = rtr.sequencial_nota_saida",
    " order by tr.sequencial_titulo_receber"};

const QStringList SqlObservacoes{
    "select id_titulo_receber_observacao, sequencial_titulo_receber, observacao1, observacao2, observacao3, observacao4",
    "  from TORVA_FIN.TITULO_RECEBER_OBSERVACAO",
    " where sequencial_titulo_receber = :sequencial_titulo_receber"};

const QStringList SqlPropriedade{
    "select pr.inscricao_produtor, pr.endereco, pr.cidade, pr.cep, pr.uf, rtr.sequencial_titulo_receber",
    "  from TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER rtr, TORVA_FIN.VENDA_PDV vp, TORVA_COOP.PROPRIEDADE_RURAL pr",
    " where rtr.sequencial_titulo_receber = :p_sequencial_titulo_receber",
    "   and vp.id_venda_pdv = rtr.id_venda_pdv",
    "   and pr.id_propriedade_rural = vp.id_propriedade_rural"};

const QStringList SqlAcordoComercial{
    "select it.sequencial_titulo_receber",
    "  from TORVA_FIN.INSTRUCAO_TITULO it, TORVA_FIN.INSTRUCAO_COBRANCA ic",
    " where it.sequencial_titulo_receber = :sequencial_titulo_receber",
    "   and ic.codigo_instrucao_cobranca = it.codigo_instrucao_cobranca",
    "   and ic.campo_modificacao = 'A'",
    "   and exists (select 1",
    "                 from TORVA_FIN.RELACIONAMENTO_TITULO_RECEBER rtr, TORVA_VEN.PEDIDO p, TORVA_VEN.ITEM_PEDIDO ip",
    "                where rtr.sequencial_titulo_receber = it.sequencial_titulo_receber",
    "                  and p.sequencial_pedido = rtr.sequencial_pedido",
    "                  and ip.sequencial_pedido = p.sequencial_pedido",
    "                  and ip.desconto_contratual > 0)"};

void PerguntaCondicoes(TF_Nota_Faturada& f) {
    if (f.CondicoesPerguntadas) return;
    const QString resposta = InputBox(QStringLiteral("Condições Especiais"), QString(), QStringLiteral("5,00%"));
    f.CondicoesEspeciais = TiraBrancos(resposta).isEmpty()
                               ? QString()
                               : QStringLiteral("APOS VCTO COBRAR COMIS.DE PERMANEN.DE %S AO MES").replace(QStringLiteral("%S"), resposta);
    f.CondicoesPerguntadas = true;
}

QString NotaAcordoComercial(double titulo) {
    auto q = NovaQuery(SqlAcordoComercial);
    q->ParamByName("sequencial_titulo_receber").SetAsFloat(titulo);
    q->Open();
    return q->IsEmpty() ? QString() : QStringLiteral("REF. ACORDO COMERCIAL");
}

void CalculaExtenso(TF_Nota_Faturada& f, double valor) {
    f.Extenso->SetValue(valor);
    f.ValorExtenso = TiraBrancos(f.Extenso->Text() + u' ' + ReplicaCaractere(u'*', 135));
    f.LinhaExtenso1 = f.ValorExtenso.mid(0, 43);
    f.LinhaExtenso2 = f.ValorExtenso.mid(43, 43);
    f.LinhaExtenso3 = f.ValorExtenso.mid(86, 43);
}

QString MesMaiusculo(std::uint16_t mes) { return MaiusculasAscii(MesExtenso(std::uint8_t(mes))); }

// The title's row, its rural property (when it was sold to one) and the
// note of its commercial agreement, as the layout reads them.
struct TDuplicataAtual {
    TDataSet& titulo;
    TDataSet& propriedade;
    QString notaAcordo;

    QString Texto(const char* coluna) const { return titulo.FieldByName(QLatin1String(coluna)).AsString(); }
    double Valor(const char* coluna) const { return titulo.FieldByName(QLatin1String(coluna)).AsFloat(); }
    // A date of the query as "dd/mm/yyyy", also where the database gives
    // it as a number (the due date is an expression).
    QString Data(const char* coluna) const {
        const TField& f = titulo.FieldByName(QLatin1String(coluna));
        return f.IsNull() ? QString() : DateToStr(f.AsDateTime());
    }
    // The property's column when it has one, else the customer's.
    QString DaPropriedade(const char* colunaPropriedade, const char* colunaCliente) const {
        const QString p = propriedade.FieldByName(QLatin1String(colunaPropriedade)).AsString();
        return p.isEmpty() ? Texto(colunaCliente) : p;
    }
};

QString Registro(const TDuplicataAtual& d) {
    QString cgc = d.Texto("cgc");
    return d.Texto("tipo_pessoa") == u"J" ? FormataCNPJ(cgc) : FormataCPF(cgc);
}

void ImprimeCabecalho(TRDprint& rd, const TDuplicataAtual& d) {
    const TDataHoraDecomposta emissao = DecompoeDataHora(d.titulo.FieldByName("data_emissao").AsDateTime());
    const QString ano = QString::number(emissao.Ano);
    rd.Imp(7, 56, QStringLiteral("%1 DE %2 DE %3").arg(emissao.Dia, 2, 10, QChar(u'0')).arg(MesMaiusculo(emissao.Mes), ano));
    rd.Imp(9, 7, MesMaiusculo(emissao.Mes));
    rd.Imp(9, 22, ano);
    rd.ImpF(11, 29, d.Texto("numero_titulo"), Comp17);
    rd.Imp(11, 38, QStringLiteral("R$"));
    rd.Imp(11, 41, AlinhaDireita(FormatFloat(QStringLiteral(",0.00"), d.Valor("valor")), 10));
    rd.ImpF(11, 53, d.Texto("numero_titulo"), Comp17);
    const bool aApresentacao = d.titulo.FieldByName("data_emissao").AsDateTime() == d.titulo.FieldByName("data_vencimento").AsDateTime();
    rd.ImpF(11, 62, aApresentacao ? QStringLiteral("C/Apresen.") : d.Data("data_vencimento"), Comp12);
}

void ImprimeDeducoes(TRDprint& rd, const TDuplicataAtual& d, const QString& condicoes) {
    if (d.Valor("abatimento") > 0) {
        rd.ImpF(13, 36, "R$ " + d.Texto("abatimento") + u' ' + d.notaAcordo, Comp17);
    } else if (d.Valor("desconto") > 0) {
        rd.Imp(13, 38, d.Texto("desconto"));
        rd.Imp(13, 60, d.Data("data_desconto"));
    }
    rd.ImpF(14, 38, condicoes, Comp17);
}

void ImprimeSacado(TRDprint& rd, const TDuplicataAtual& d) {
    rd.Imp(15, 39, d.Texto("razao_social"));
    rd.Imp(16, 39, d.DaPropriedade("endereco", "ENDERECO"));
    rd.Imp(17, 39, d.DaPropriedade("cidade", "descricao"));
    rd.ImpF(17, 66, d.DaPropriedade("cep", "cep"), Comp17);
    rd.ImpF(17, 77, d.DaPropriedade("uf", "uf") + u' ', Comp17);
    rd.ImpF(18, 39, d.Texto("praca_pagamento").left(70), Comp17);
    rd.ImpF(19, 39, d.Texto("bairro_cobranca").left(50), Comp17);
    rd.ImpF(20, 39, Registro(d), Comp17);
    rd.ImpF(20, 66, d.DaPropriedade("inscricao_produtor", "inscricao_estadual"), Comp17);
}

void ImprimeRodape(TRDprint& rd, const TF_Nota_Faturada& f, const TDuplicataAtual& d) {
    rd.Imp(22, 38, MaiusculasAscii(RemoveAcentos(f.LinhaExtenso1)));
    rd.Imp(23, 38, MaiusculasAscii(RemoveAcentos(f.LinhaExtenso2)));
    rd.Imp(24, 38, MaiusculasAscii(RemoveAcentos(f.LinhaExtenso3)));
    if (!d.Texto("nota_dia_saida").isEmpty()) rd.Imp(31, 29, d.Texto("nota_dia_saida"));
    rd.Imp(32, 29, d.Texto("descricao_especie_cobranca"));
    rd.Imp(33, 29, (QStringLiteral("REPRESENTANTE.: ") + d.Texto("representante")).left(52));
}

void ImprimeObservacoes(TRDprint& rd, TQuery& observacoes, double titulo) {
    observacoes.Close();
    observacoes.ParamByName("sequencial_titulo_receber").SetAsFloat(titulo);
    observacoes.Open();
    for (int linha = 13; !observacoes.Eof(); observacoes.Next(), ++linha) {
        rd.Imp(linha, 2, observacoes.FieldByName("observacao1").AsString());
        rd.Imp(linha, 5, observacoes.FieldByName("observacao2").AsString());
        rd.Imp(linha, 13, observacoes.FieldByName("observacao3").AsString());
        rd.Imp(linha, 17, AlinhaDireita(FormatFloat(QStringLiteral("0.00"), observacoes.FieldByName("observacao4").AsFloat()), 10));
    }
}

void ImprimeDuplicata(TF_Nota_Faturada& f, TQuery& propriedade) {
    TQuery& titulos = *f.Q_Duplicata;
    TRDprint& rd = *f.RDprint_Duplicata;
    const double titulo = titulos.FieldByName("sequencial_titulo_receber").AsFloat();
    rd.Abrir();
    const QString nota = NotaAcordoComercial(titulo);
    propriedade.Close();
    propriedade.ParamByName("p_sequencial_titulo_receber").SetAsFloat(titulo);
    propriedade.Open();
    const TDuplicataAtual d{titulos, propriedade, nota};
    CalculaExtenso(f, d.Valor("valor"));
    ImprimeCabecalho(rd, d);
    ImprimeDeducoes(rd, d, f.CondicoesEspeciais);
    ImprimeSacado(rd, d);
    ImprimeRodape(rd, f, d);
    ImprimeObservacoes(rd, *f.Q_Observacao, titulo);
    if (rd.Setup()) MarcaDuplicatasImpressas({titulo});
    rd.Fechar();
}

QString Agrupa(QString& Texto, int digitos, std::initializer_list<std::pair<int, QChar>> grupos) {
    QString numero = SoNumeros(Texto);
    if (numero.isEmpty()) return Texto;
    while (numero.size() > 1 && numero.front() == u'0') numero.remove(0, 1);
    numero = numero.rightJustified(digitos, u'0');
    QString formatado;
    int inicio = 0;
    for (const auto& [tamanho, separador] : grupos) {
        formatado += numero.mid(inicio, tamanho);
        if (!separador.isNull()) formatado += separador;
        inicio += tamanho;
    }
    Texto = formatado;
    return formatado;
}

}  // namespace

QString FormataCNPJ(QString& Texto) { return Agrupa(Texto, 14, {{2, u'.'}, {3, u'.'}, {3, u'/'}, {4, u'-'}, {2, QChar()}}); }

QString FormataCPF(QString& Texto) { return Agrupa(Texto, 11, {{3, u'.'}, {3, u'.'}, {3, u'-'}, {2, QChar()}}); }

void ImpressaoDuplicataTrasolene(TF_Nota_Faturada* F_Nota_Faturada) {
    TF_Nota_Faturada& f = *F_Nota_Faturada;
    PerguntaCondicoes(f);
    TQuery& titulos = *f.Q_Duplicata;
    titulos.Close();
    titulos.SQL.Assign(SqlDuplicatas);
    titulos.Open();
    titulos.First();
    f.Q_Observacao->Close();
    f.Q_Observacao->SQL.Assign(SqlObservacoes);
    auto propriedade = NovaQuery(SqlPropriedade);
    for (; !titulos.Eof(); titulos.Next()) ImprimeDuplicata(f, *propriedade);
}
