#pragma once
// What every remittance generator shares: the run's error flag and detail
// counter, and the routines that belong to the host's confirmation form
// type. Only one run may be in progress in a process. The run's file and
// the fill routines are the record engine's (remessa/registro).

#include "host/U_Enviar_Pagamento_Banco.h"

#include <QString>

extern int ErroArquivoRemessa;  // 0 or 1
extern double QtdeDetalhes;
// The batch of the run: its problems are logged under it.
extern double PagamentoRemessa;

// One problem of the run's batch into TORVA_FIN.LOG_REMESSA_PAGFOR,
// committed at once whatever happens to the run later; ErroArquivoRemessa
// becomes 1.
void GravaLogRemessa(const QString& Mensagem, double SequencialTitulo, double CodigoFornecedor);

// Re-reads the closed file of ArqRemessa for the bank and layout of the batch
// (Q_Pagamento of the dispatch form): every fault is shown and sets
// ErroArquivoRemessa to 1.
void ValidaArquivoRemessa(TF_Enviar_Pagamento_Banco_Senha& Senha, TF_Enviar_Pagamento_Banco& Envio);
