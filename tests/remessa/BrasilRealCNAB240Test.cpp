// Banco do Brasil's and Banco Real's CNAB 240 remittances end to end on
// the demo's batches 1 and 6, each with an item of every modality its
// layout writes.

#include "frame/U_RotinasBD.h"
#include "remessa/U_GeraPagamentoEletronicoBrasil.h"
#include "remessa/U_GeraPagamentoEletronicoReal.h"
#include "support/RemessaTest.h"

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

class BrasilRealCnab240Test : public RemessaTest {
protected:
    BrasilRealCnab240Test() : RemessaTest(GeraPagamentoEletronicoBrasil, 1) {}

    void GeraBrasil() { Gera(GeraPagamentoEletronicoBrasil, 1); }
    void GeraReal() { Gera(GeraPagamentoEletronicoReal, 6); }
    // The first line of the given record type and segment whose columns from `de` start with `texto`.
    QString Linha(const QString& segmento, int de, const QString& texto, int contador = 0) const {
        for (const QString& linha : Linhas(contador))
            if (linha.mid(13, 1) == segmento && linha.mid(de - 1, texto.size()) == texto) return linha;
        return QString();
    }
};

struct TArquivoEsperado {
    const char* banco;
    TGerador gerador;
    double lote;
    const char* fixture;
    double registros, controle, total;
};

class BrasilRealCnab240Arquivo : public BrasilRealCnab240Test, public ::testing::WithParamInterface<TArquivoEsperado> {};

TEST_P(BrasilRealCnab240Arquivo, TheBatchIsWrittenAsTheLayoutSaysAndMarkedSent) {
    const TArquivoEsperado& e = GetParam();
    Gera(e.gerador, e.lote);
    ConfereEnviado(e.fixture, e.lote);

    EXPECT_EQ(figuras.QtdeRegistrosArquivo, e.registros);
    EXPECT_EQ(figuras.QtdeRegistrosControle, e.controle);
    EXPECT_EQ(QtdeDetalhes, e.registros - e.controle);
    EXPECT_DOUBLE_EQ(figuras.ValorTotalPagar, e.total);
    EXPECT_DOUBLE_EQ(figuras.SomaValoresPagamento, figuras.ValorTotalPagar);
}

INSTANTIATE_TEST_SUITE_P(
    Bancos, BrasilRealCnab240Arquivo,
    ::testing::Values(TArquivoEsperado{"brasil", GeraPagamentoEletronicoBrasil, 1, "brasil_cnab240_pagamento1.rem", 66, 34, 32055.25},
                      TArquivoEsperado{"real", GeraPagamentoEletronicoReal, 6, "real_cnab240_pagamento6.rem", 61, 36, 29942.16}),
    [](const auto& info) { return std::string(info.param.banco); });

// The checks of the batch: every problem is logged against its title and
// the run is cancelled with nothing written.
struct TVerificacao {
    const char* caso;
    TGerador gerador;
    double lote;
    const char* sql;
    std::vector<const char*> problemas;  // "title|message", in order of title
};

class BrasilRealCnab240Verificacao : public BrasilRealCnab240Test, public ::testing::WithParamInterface<TVerificacao> {};

TEST_P(BrasilRealCnab240Verificacao, LogsEachProblemOfTheItems) {
    const TVerificacao& v = GetParam();
    host->Exec(QString::fromUtf8(v.sql));
    GeraCancelada(v.gerador, v.lote, v.problemas);
}

INSTANTIATE_TEST_SUITE_P(
    Itens, BrasilRealCnab240Verificacao,
    ::testing::Values(
        TVerificacao{"brasil_liquidado", GeraPagamentoEletronicoBrasil, 1,
                     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 101",
                     {"101|Título já está liquidado!"}},
        TVerificacao{"brasil_cartao_salario_fora_da_folha", GeraPagamentoEletronicoBrasil, 1,
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = 10 WHERE ID_TITULO_PAGAR_MODALIDADE = 107",
                     {"107|Modalidade (cartão salário) deve ser utilizada apenas com o seviço (pagamento de salários)!"}},
        TVerificacao{"brasil_poupanca_de_fornecedor", GeraPagamentoEletronicoBrasil, 1,
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = 20 WHERE ID_TITULO_PAGAR_MODALIDADE = 108",
                     {"108|Modalidade (credito em conta poupança) não deve ser utilizada com o seviço (pagamento de fornecedor)!"}},
        // Without the sundry service the free field is not asked for.
        TVerificacao{"brasil_boleto_fora_de_pagamentos_diversos", GeraPagamentoEletronicoBrasil, 1,
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = 1, CAMPO_LIVRE = NULL"
                     " WHERE ID_TITULO_PAGAR_MODALIDADE = 110",
                     {"110|Modalidade (pagamento título BB/Outros) deve ser utilizada com o seviço (pagamento diversos)!"}},
        TVerificacao{"brasil_boleto_sem_campo_livre", GeraPagamentoEletronicoBrasil, 1,
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CAMPO_LIVRE = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 104",
                     {"104|Na Modalidade (pagamento título BB/Outros) deve ser informado os dados do Boleto (Campo Livre)!"}},
        // A transfer is tested for its modality only.
        TVerificacao{"brasil_modalidade", GeraPagamentoEletronicoBrasil, 1,
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = ' ' WHERE ID_TITULO_PAGAR_MODALIDADE = 101;"
                     "UPDATE TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA SET MODALIDADE_PAGAMENTO = NULL, FINALIDADE_DOC = 20"
                     " WHERE SEQUENCIAL_PAGAMENTO = 1",
                     {"0|Modalidade de pagamento inválida ou não preenchida!", "101|Modalidade de pagamento inválida ou não preenchida!"}},
        TVerificacao{"brasil_modalidade_sem_registro", GeraPagamentoEletronicoBrasil, 1,
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = '41' WHERE ID_TITULO_PAGAR_MODALIDADE = 103",
                     {"103|A modalidade de pagamento 41 não tem registro no arquivo CNAB 240: escolha outra modalidade para o "
                      "pagamento!"}},
        TVerificacao{"brasil_darf_simples_sem_receita_bruta", GeraPagamentoEletronicoBrasil, 1,
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET VALOR_RECEITA_BRUTA_ACUMULADA = 0 WHERE ID_TITULO_PAGAR_MODALIDADE = 115",
                     {"115|O título DAS-6106 é um DARF Simples sem receita bruta acumulada: informe a receita bruta acumulada do "
                      "título para que o percentual possa ser calculado!"}},
        // The bank reads the payee's document the file carries, not the supplier's registry.
        TVerificacao{"brasil_cgc_do_cadastro_nao_lido", GeraPagamentoEletronicoBrasil, 1,
                     "UPDATE TORVA.CONFIG_TORVA SET VALIDAR_CNPJ_CPF = 1;"
                     "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '45.612.378/0001-00' WHERE CODIGO_FORNECEDOR = 12;"
                     "UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_BAIXA = 46370 WHERE SEQUENCIAL_TITULO_PAGAR = 101",
                     {"101|Título já está liquidado!"}},
        // Real checks none of Banco do Brasil's modality rules.
        TVerificacao{"real_modalidade_e_cpf", GeraPagamentoEletronicoReal, 6,
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 601;"
                     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = 20 WHERE ID_TITULO_PAGAR_MODALIDADE = 605;"
                     "UPDATE TORVA_MAT.FORNECEDOR SET CGC = '529.982.247-00' WHERE CODIGO_FORNECEDOR = 11",
                     {"601|Modalidade/Lançamento de pagamento inválida ou não preenchida!",
                      "602|CPF 529.982.247-00 está inválido!"}}),
    [](const auto& info) { return std::string(info.param.caso); });

TEST_F(BrasilRealCnab240Test, AnItemInNoLoteFailsTheTotalCheck) {
    // Without a purpose the DOC belongs to no lote and is left out of the file.
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET FINALIDADE_DOC = NULL WHERE ID_TITULO_PAGAR_MODALIDADE IN (102, 602)");
    GeraBrasil();
    GeraReal();
    const QString total = U("O Valor Total a Pagar não confere com a soma \rdos valores de pagamento de cada título!");
    EXPECT_EQ(ui.Script().Messages(), (QStringList{total, total}));
    EXPECT_EQ(Situacao(1), "A|");
    EXPECT_EQ(Situacao(6), "A|");
}

TEST_F(BrasilRealCnab240Test, TheBarCodeFactorStaysFourDigitsAfter21February2025) {
    // Banco do Brasil's own bill, without document value: the factor comes from its due date.
    const std::pair<TDateTime, const char*> casos[] = {{EncodeDate(2025, 2, 21), "9999"}, {EncodeDate(2025, 2, 22), "1000"}};
    int contador = 0;
    for (const auto& [vencimento, fator] : casos) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR SET DATA_VENCIMENTO = %1 WHERE SEQUENCIAL_TITULO_PAGAR = 110;"
                                  "UPDATE TORVA_FIN.PAGAMENTO_ELETRONICO SET SITUACAO = 'A'")
                       .arg(vencimento));
        GeraBrasil();
        const QString segmentoJ = Linha("J", 183, "110", contador++);
        ASSERT_FALSE(segmentoJ.isEmpty());
        EXPECT_EQ(segmentoJ.mid(22, 4), U(fator));
        EXPECT_EQ(segmentoJ.mid(21, 1), QString::number(DVCodigoBarras(segmentoJ.mid(17, 44))));
        EXPECT_EQ(segmentoJ.size(), 240);
    }
}

// Real's lote version is read from the modality as a number.
TEST_F(BrasilRealCnab240Test, ARealLoteWhoseModalityIsNoNumberStopsTheFile) {
    host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET MODALIDADE_PAGAMENTO = 'X1' WHERE ID_TITULO_PAGAR_MODALIDADE = 602");
    EXPECT_THROW(GeraReal(), EConvertError);
    EXPECT_EQ(Situacao(6), "A|");
    EXPECT_FALSE(QFile::exists(Arquivo()));
}

}  // namespace
