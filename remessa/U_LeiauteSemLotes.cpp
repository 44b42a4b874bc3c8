#include "remessa/U_LeiauteSemLotes.h"

#include "platform/db/Query.h"
#include "remessa/U_AcrescimosDescontos.h"
#include "remessa/U_Enviar_Pagamento_Banco_Senha.h"
#include "remessa/U_RemessaPagamento.h"

void AcrescimosDeducoesSemLotes(TContextoRegistro& c, const TModalidades& semValorDocumento) {
    TQuery& a = c.Arquivo();
    const TAcrescimosDescontos valores =
        AcrescimosDescontos(a, c.Pagamento().FieldByName("data_pagamento").AsDateTime(), Date());
    const bool semValor = Em(Modalidade(c), semValorDocumento) && a.FieldByName("valor_documento").AsFloat() == 0;
    c.ValorAcrescimos = semValor ? 0 : valores.Acrescimos;
    c.ValorDeducoes = semValor ? 0 : valores.Descontos;
}

namespace {

void EscreveSemLotes(TGeracaoRemessa& g, const TLeiauteSemLotes& leiaute) {
    TContextoRegistro c(g.Envio, g.Senha);
    TQuery& a = c.Arquivo();
    TF_Enviar_Pagamento_Banco_Senha& s = g.Senha;
    const auto controle = [&] {
        if (!leiaute.ContaRegistros) return;
        ++s.QtdeRegistrosControle;
        ++QtdeDetalhes;
    };
    if (leiaute.ContaRegistros) {
        s.QtdeRegistrosControle = 0;
        s.QtdeRegistrosArquivo = 0;
    }
    QtdeDetalhes = 0;
    c.SequencialArquivo = 1;
    if (leiaute.Header) {
        GravaRegistro((*leiaute.Header)(c));
        controle();
    }
    a.First();
    s.ValorTotalPagar = leiaute.TotalDosItens ? 0 : a.FieldByName("valor_total").AsFloat();
    s.SomaValoresPagamento = 0;
    qint64 somaCentavos = 0;
    qint64 totalCentavos = 0;
    for (; !a.Eof(); a.Next()) {
        ++c.SequencialArquivo;
        c.ValorPagamento = a.FieldByName("VALOR_BRUTO").AsFloat();
        AcrescimosDeducoesSemLotes(c, leiaute.SemValorDocumento);
        if (leiaute.AntesDoDetalhe) leiaute.AntesDoDetalhe(c);
        const qint64 centavos = EmCentavos(leiaute.ValorNoArquivo(c));
        if (leiaute.TotalDosItens) {
            totalCentavos += centavos;
            s.ValorTotalPagar = double(totalCentavos) / 100;
        }
        if (!leiaute.SemLinha || !leiaute.SemLinha(c)) {
            GravaRegistro(leiaute.Detalhe(c), SeuNumero()(c).value_or(QString()));
            somaCentavos += centavos;
            s.SomaValoresPagamento = double(somaCentavos) / 100;
        }
        if (leiaute.ContaRegistros) ++s.QtdeRegistrosArquivo;
        ++QtdeDetalhes;
    }
    a.Last();  // the trailer reads the last row
    ++c.SequencialArquivo;
    controle();
    GravaRegistro(leiaute.Trailer(c));
}

}  // namespace

void UsaLeiauteSemLotes(TGeradorRemessa& gerador, const TLeiauteSemLotes& leiaute) {
    gerador.Escreve = [&leiaute](TGeracaoRemessa& g) { EscreveSemLotes(g, leiaute); };
    gerador.RegistrosDoItem = [&leiaute](TGeracaoRemessa& g) -> std::vector<const TRegistro*> {
        const TContextoRegistro c(g.Envio, g.Senha);
        if (leiaute.SemLinha && leiaute.SemLinha(c)) return {};
        return {&leiaute.Detalhe};
    };
}

TTabelaCampos SequencialDoRegistro(int pos) {
    return {{pos, 6, Inteiro([](const TContextoRegistro& c) { return c.SequencialArquivo; }), {ComZeros}}};
}

bool ComFavorecido(const TContextoRegistro& c) { return !c.Arquivo().FieldByName("RAZAO_SOCIAL_FAVORECIDO").IsNull(); }

TFonteCampo DoPagado(const QString& fornecedor, const QString& favorecido) {
    return Se(ComFavorecido, DoArquivo(favorecido), DoArquivo(fornecedor));
}

TFonteCampo DocumentoPagado() {
    return Se(ComFavorecido, DocumentoDoPagado(DoArquivo("cnpj_favorecido"), "tipo_pessoa_favorecido"),
              DocumentoDoPagado(DoArquivo("cgc_fornecedor"), "tipo_pessoa"));
}

TFonteCampo TipoPessoaPagado() {
    return Se(ComFavorecido, TipoPessoaDoPagado("tipo_pessoa_favorecido"), TipoPessoaDoPagado("tipo_pessoa"));
}

TFonteCampo Hoje(const QString& mascara) {
    return Data([](const TContextoRegistro&) { return Date(); }, mascara);
}
