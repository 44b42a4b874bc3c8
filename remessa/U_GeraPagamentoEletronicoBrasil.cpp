#include "remessa/U_GeraPagamentoEletronicoBrasil.h"

#include "platform/db/Query.h"
#include "remessa/U_LeiauteBrasilCNAB240.h"
#include "remessa/U_RemessaPagamento.h"

namespace {

const TModalidades Creditos = {"01", "02", "03", "04", "05", "10"};
const TModalidades CodigoDeBarras = {"30", "31"};
const TModalidades Tributos = {"16", "17", "18", "21", "22", "23", "24"};

bool ModalidadeGerada(const QString& modalidade) {
    return Em(modalidade, Creditos) || Em(modalidade, CodigoDeBarras) || modalidade == u"11" || Em(modalidade, Tributos);
}

void VerificaItem(TGeracaoRemessa& g) {
    TQuery& a = g.Arquivo();
    const QString modalidade = a.FieldByName("modalidade_pagamento").AsString();
    const QString finalidade = a.FieldByName("finalidade_doc").AsString();
    if (a.FieldByName("tipo").AsString() == u"D") {
        if (modalidade == u"04" && finalidade != u"30")
            g.Registra("Modalidade (cartão salário) deve ser utilizada apenas com o seviço (pagamento de salários)!");
        if (modalidade == u"05" && finalidade == u"20")
            g.Registra("Modalidade (credito em conta poupança) não deve ser utilizada com o seviço (pagamento de fornecedor)!");
        if (Em(modalidade, CodigoDeBarras) && finalidade != u"98")
            g.Registra("Modalidade (pagamento título BB/Outros) deve ser utilizada com o seviço (pagamento diversos)!");
        else if (Em(modalidade, CodigoDeBarras) && Vazio(a, "campo_livre"))
            g.Registra("Na Modalidade (pagamento título BB/Outros) deve ser informado os dados do Boleto (Campo Livre)!");
    }
    const QString informada = modalidade.trimmed();
    if (!informada.isEmpty() && !ModalidadeGerada(informada)) ModalidadeSemRegistro(g, informada);
    VerificaReceitaBrutaSimples(g);
}

const TRegistro SegmentoA = SegmentoABrasil();
const TRegistro SegmentoB = SegmentoBBrasil();
const TRegistro SegmentoJ = SegmentoJBrasil();
const TRegistro RegistroJ52(LarguraCnab240, {ChaveBrasil, InicioJ, J52Inicio, J52Pessoas, J52Sacador}, {&J52BancoBrasil});
const TRegistro SegmentoO = SegmentoOBrasil();
const TRegistro SegmentoW = SegmentoWBrasil();
// Segment N in the tax form of the lote's modality; blanks in columns
// 133-230 for a modality Banco do Brasil has no form for.
const TRegistro SegmentoN(LarguraCnab240,
                          {ChaveBrasil, InicioN, Movimento, NInicio,
                           PorModalidade(ModalidadeLote,
                                         {{{"16"}, {NDarf, {&NDarfReferenciaBrasil}}},
                                          {{"17"}, NGps},
                                          {{"18"}, NDarfSimples},
                                          {{"21"}, NDarj},
                                          {{"22", "23", "24"}, NGare}},
                                         NSemTributoBrasil),
                           NFim},
                          {&NBrasil});

std::vector<const TRegistro*> Detalhes(const TContextoRegistro& c) {
    const QString modalidade = ModalidadeLote(c);
    if (Em(modalidade, Creditos)) return {&SegmentoA, &SegmentoB};
    if (Em(modalidade, CodigoDeBarras)) return {&SegmentoJ, &RegistroJ52};
    if (modalidade == u"11") return SegmentosFgts(c, SegmentoO, SegmentoW);
    if (Em(modalidade, Tributos)) return {&SegmentoN};
    return {};
}

const TLeiauteCnab240 Leiaute = [] {
    TDeclaracaoCnab240 brasil = LeiauteBrasil();
    brasil.Detalhes = Detalhes;
    return brasil;
}();

}  // namespace

void GeraPagamentoEletronicoBrasil(TF_Enviar_Pagamento_Banco*& Envio, TF_Enviar_Pagamento_Banco_Senha*& Senha) {
    TGeradorRemessa gerador;
    gerador.Programa = QStringLiteral("7863");
    gerador.VerificaItem = VerificaItem;
    // The bank reads the document the file carries, which its field checks; the registry's is not the file's.
    gerador.VerificaCpfCnpj = false;
    UsaLeiauteCnab240(gerador, Leiaute);
    ExecutaRemessa(gerador, *Envio, *Senha);
}
