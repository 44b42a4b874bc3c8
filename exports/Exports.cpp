// The export table: the procedures the host finds by name. Each forwards
// its arguments unchanged; whatever the body raises reaches the host.
// Nothing the call prepared stays on the host's connection once it returns.
// Each definition meets its declaration in the installed header here.

#include "exports/exports.h"

#include "frame/Tarvelo.h"
#include "identificacao_credito/U_Identificacao_Credito.h"
#include "impressos/U_Impressao_Boleto_Peskoran.h"
#include "impressos/U_Impressao_Cheque_Morvent.h"
#include "impressos/U_Impressao_Duplicata_Gandrovick.h"
#include "impressos/U_Impressao_Duplicata_Trasolene.h"
#include "impressos/U_Imprime_Boletos_Nota_Saida_Banco_do_Brasil.h"
#include "impressos/U_Imprime_Boletos_Nota_Saida_Bradesco.h"
#include "impressos/U_Imprime_Boletos_Nota_Saida_Credinosp.h"
#include "impressos/U_Imprime_Boletos_Nota_Saida_Real.h"
#include "platform/db/Database.h"
#include "platform/ui/Form.h"
#include "remessa/U_GeraPagamentoEletronicoBradesco.h"
#include "remessa/U_GeraPagamentoEletronicoBradescoCNAB240.h"
#include "remessa/U_GeraPagamentoEletronicoBrasil.h"
#include "remessa/U_GeraPagamentoEletronicoCNAB240.h"
#include "remessa/U_GeraPagamentoEletronicoCitiBank.h"
#include "remessa/U_GeraPagamentoEletronicoHSBC.h"
#include "remessa/U_GeraPagamentoEletronicoItau.h"
#include "remessa/U_GeraPagamentoEletronicoReal.h"
#include "remessa/U_GeraPagamentoEletronicoSafra.h"
#include "remessa/U_GeraPagamentoEletronicoSantander.h"
#include "remessa/U_GeraPagamentoEletronicoUnibanco.h"
#include "retorno/U_ProcessarRetornoBradesco.h"
#include "retorno/U_ProcessarRetornoBradescoCNAB240.h"
#include "retorno/U_ProcessarRetornoBrasil.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"
#include "retorno/U_ProcessarRetornoHSBC.h"
#include "retorno/U_ProcessarRetornoItau.h"
#include "retorno/U_ProcessarRetornoREAL.h"
#include "retorno/U_ProcessarRetornoSafra.h"
#include "retorno/U_ProcessarRetornoSantander.h"
#include "retorno/U_ProcessarRetornoUnibanco.h"

#include <cstdint>

#define TARVELO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// By an exception too; an export called inside another leaves it to the outermost.
template <typename F>
void Call(F&& body) {
    const TStatementScope scope;
    body();
}

}  // namespace

TARVELO_EXPORT void DBSync(void*, void* handle, void*) {
    Call([&] { Tarvelo::DBSync(static_cast<const TarveloHostConnection*>(handle)); });
}

TARVELO_EXPORT void LibExit() { Call([] { Tarvelo::LibExit(); }); }

TARVELO_EXPORT void ex_gera_pagamento_eletronico_bradesco(TF_Enviar_Pagamento_Banco** Envio,
                                                          TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoBradesco(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_brasil(TF_Enviar_Pagamento_Banco** Envio,
                                                         TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoBrasil(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_real(TF_Enviar_Pagamento_Banco** Envio,
                                                      TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoReal(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_bradescocnab240(TF_Enviar_Pagamento_Banco** Envio,
                                                                 TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoBradescoCNAB240(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_cnab240(TF_Enviar_Pagamento_Banco** Envio,
                                                         TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoCNAB240(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_itau(TF_Enviar_Pagamento_Banco** Envio,
                                                      TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoItau(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_santander(TF_Enviar_Pagamento_Banco** Envio,
                                                           TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoSantander(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_hsbc(TF_Enviar_Pagamento_Banco** Envio,
                                                      TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoHSBC(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_citibank(TF_Enviar_Pagamento_Banco** Envio,
                                                          TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoCitiBank(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_safra(TF_Enviar_Pagamento_Banco** Envio,
                                                       TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoSafra(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_gera_pagamento_eletronico_unibanco(TF_Enviar_Pagamento_Banco** Envio,
                                                          TF_Enviar_Pagamento_Banco_Senha** Senha) {
    Call([&] { GeraPagamentoEletronicoUnibanco(*Envio, *Senha); });
}

TARVELO_EXPORT void ex_processar_retorno_cnab240(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoCNAB240(*F_Processar_Retorno); });
}

TARVELO_EXPORT void ex_processar_retorno_brasil(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoBrasil(*F_Processar_Retorno); });
}

TARVELO_EXPORT void ex_processar_retorno_bradescocnab240(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoBradescoCNAB240(*F_Processar_Retorno); });
}

TARVELO_EXPORT void ex_processar_retorno_real(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoReal(*F_Processar_Retorno); });
}

TARVELO_EXPORT void ex_processar_retorno_itau(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoItau(*F_Processar_Retorno); });
}

TARVELO_EXPORT void ex_processar_retorno_santander(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoSantander(*F_Processar_Retorno); });
}

TARVELO_EXPORT void ex_processar_retorno_hsbc(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoHSBC(*F_Processar_Retorno); });
}

TARVELO_EXPORT void ex_processar_retorno_bradesco(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoBradesco(*F_Processar_Retorno); });
}

TARVELO_EXPORT void ex_processar_retorno_safra(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoSafra(*F_Processar_Retorno); });
}

TARVELO_EXPORT void ex_processar_retorno_unibanco(TF_Processar_Retorno** F_Processar_Retorno) {
    Call([&] { ProcessarRetornoUnibanco(*F_Processar_Retorno); });
}

// Only the flag's lowest byte tells a modal showing.
TARVELO_EXPORT void ex_impressao_cheque_morvent(void*, std::uintptr_t Modal) {
    Call([&] {
        F_Impressao_Cheque_Morvent = CreateForm<TF_Impressao_Cheque_Morvent>(Application().Owner());
        Tarvelo::ShowForm(F_Impressao_Cheque_Morvent, (Modal & 0xFF) != 0);
    });
}

// The boleto exports: the host's boleto dataset and its dot-matrix printer.
TARVELO_EXPORT void ex_impressao_boleto_peskoran(TDataSet** Dados, TRDprint** Impressora) {
    Call([&] { ImpressaoBoletoPeskoran(*Dados, *Impressora); });
}

TARVELO_EXPORT void ex_imprime_boletos_nota_saida_banco_do_brasil(TDataSet** Dados, TRDprint** Impressora) {
    Call([&] { ImprimeBoletosNotaSaidaBancoDoBrasil(*Dados, *Impressora); });
}

TARVELO_EXPORT void ex_imprime_boletos_nota_saida_bradesco(TDataSet** Dados, TRDprint** Impressora) {
    Call([&] { ImprimeBoletosNotaSaidaBradesco(*Dados, *Impressora); });
}

TARVELO_EXPORT void ex_imprime_boletos_nota_saida_credinosp(TDataSet** Dados, TRDprint** Impressora) {
    Call([&] { ImprimeBoletosNotaSaidaCredinosp(*Dados, *Impressora); });
}

TARVELO_EXPORT void ex_imprime_boletos_nota_saida_real(TDataSet** Dados, TRDprint** Impressora) {
    Call([&] { ImprimeBoletosNotaSaidaReal(*Dados, *Impressora); });
}

// The duplicata exports: the host's invoice form.
TARVELO_EXPORT void ex_impressao_duplicata_gandrovick(TF_Nota_Faturada** F_Nota_Faturada) {
    Call([&] { ImpressaoDuplicataGandrovick(*F_Nota_Faturada); });
}

TARVELO_EXPORT void ex_impressao_duplicata_trasolene(TF_Nota_Faturada** F_Nota_Faturada) {
    Call([&] { ImpressaoDuplicataTrasolene(*F_Nota_Faturada); });
}

// Only the flag's lowest byte tells a modal showing.
TARVELO_EXPORT void Ex_F_Identificacao_Credito(void*, std::uintptr_t Modal) {
    Call([&] {
        F_Identificacao_Credito = CreateForm<TF_Identificacao_Credito>(Application().Owner());
        Tarvelo::ShowForm(F_Identificacao_Credito, (Modal & 0xFF) != 0);
    });
}
