#pragma once
// The plug-in's exports as a host declares them: C linkage, no result, a
// host object passed as the address of the host's variable that holds it.
// A host finds each by name (dlsym) and casts it to its declared type:
//   reinterpret_cast<decltype(&ex_processar_retorno_cnab240)>(dlsym(plugin, "ex_processar_retorno_cnab240"))

#include <cstdint>

class TDataSet;
class TF_Enviar_Pagamento_Banco;
class TF_Enviar_Pagamento_Banco_Senha;
class TF_Nota_Faturada;
class TF_Processar_Retorno;
class TRDprint;

extern "C" {

// The second argument is the host's TarveloHostConnection; the others are unused.
void DBSync(void*, void* connection, void*);
void LibExit();

void ex_gera_pagamento_eletronico_bradesco(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_brasil(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_citibank(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_hsbc(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_itau(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_real(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_safra(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_santander(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_unibanco(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_bradescocnab240(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);
void ex_gera_pagamento_eletronico_cnab240(TF_Enviar_Pagamento_Banco** Envio, TF_Enviar_Pagamento_Banco_Senha** Senha);

void ex_processar_retorno_bradesco(TF_Processar_Retorno** F_Processar_Retorno);
void ex_processar_retorno_brasil(TF_Processar_Retorno** F_Processar_Retorno);
void ex_processar_retorno_hsbc(TF_Processar_Retorno** F_Processar_Retorno);
void ex_processar_retorno_itau(TF_Processar_Retorno** F_Processar_Retorno);
void ex_processar_retorno_real(TF_Processar_Retorno** F_Processar_Retorno);
void ex_processar_retorno_safra(TF_Processar_Retorno** F_Processar_Retorno);
void ex_processar_retorno_santander(TF_Processar_Retorno** F_Processar_Retorno);
void ex_processar_retorno_unibanco(TF_Processar_Retorno** F_Processar_Retorno);
void ex_processar_retorno_cnab240(TF_Processar_Retorno** F_Processar_Retorno);
void ex_processar_retorno_bradescocnab240(TF_Processar_Retorno** F_Processar_Retorno);

// The flag's lowest byte tells a modal showing.
void Ex_F_Identificacao_Credito(void*, std::uintptr_t Modal);
void ex_impressao_cheque_morvent(void*, std::uintptr_t Modal);

void ex_impressao_boleto_peskoran(TDataSet** Dados, TRDprint** Impressora);
void ex_imprime_boletos_nota_saida_banco_do_brasil(TDataSet** Dados, TRDprint** Impressora);
void ex_imprime_boletos_nota_saida_bradesco(TDataSet** Dados, TRDprint** Impressora);
void ex_imprime_boletos_nota_saida_credinosp(TDataSet** Dados, TRDprint** Impressora);
void ex_imprime_boletos_nota_saida_real(TDataSet** Dados, TRDprint** Impressora);

void ex_impressao_duplicata_gandrovick(TF_Nota_Faturada** F_Nota_Faturada);
void ex_impressao_duplicata_trasolene(TF_Nota_Faturada** F_Nota_Faturada);

}
