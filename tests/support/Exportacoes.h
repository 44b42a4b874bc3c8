#pragma once
// A demo batch and the export that sends it, as the table of banks gives
// them, the export found by its name in the export table the test links.

#include "hostsim/Banks.h"
#include "support/RemessaTest.h"

#include <cstring>
#include <dlfcn.h>
#include <stdexcept>

namespace {

struct TExportacao {
    std::string nome;  // the export's bank and the batch
    TGerador exporta;
    int pagamento;
    bool recusado;  // the run refuses the batch as it stands
};

void PrintTo(const TExportacao& exportacao, std::ostream* os) { *os << exportacao.nome; }

std::vector<TExportacao> ExportacoesDosBancos() {
    using TExporta = void (*)(TF_Enviar_Pagamento_Banco**, TF_Enviar_Pagamento_Banco_Senha**);
    std::vector<TExportacao> exportacoes;
    for (const TBank& banco : Banks) {
        const auto exporta = reinterpret_cast<TExporta>(dlsym(RTLD_DEFAULT, banco.remittanceExport));
        if (!exporta) throw std::logic_error(std::string("the export table has no ") + banco.remittanceExport +
                                                   ", which hostsim/Banks.h names: define it in exports/Exports.cpp");
        const std::string nome = std::string(banco.remittanceExport).substr(std::strlen("ex_gera_pagamento_eletronico_"));
        for (const TDemoJob& job : banco.jobs)
            exportacoes.push_back({nome + "_" + std::to_string(int(job.batch)),
                                   [exporta](TF_Enviar_Pagamento_Banco*& envio, TF_Enviar_Pagamento_Banco_Senha*& senha) {
                                       exporta(&envio, &senha);
                                   },
                                   int(job.batch), job.refused});
    }
    return exportacoes;
}

const std::vector<TExportacao> Exportacoes = ExportacoesDosBancos();

const TExportacao& DoLote(int pagamento) {
    for (const TExportacao& exportacao : Exportacoes)
        if (exportacao.pagamento == pagamento) return exportacao;
    throw std::logic_error("no bank of the table sends the demo batch " + std::to_string(pagamento) +
                           ": name it among its bank's jobs in hostsim/Banks.h");
}

// The batches the run sends as the demo has them.
std::vector<TExportacao> Aceitas() {
    std::vector<TExportacao> aceitas;
    std::copy_if(Exportacoes.begin(), Exportacoes.end(), std::back_inserter(aceitas), [](const auto& e) { return !e.recusado; });
    return aceitas;
}

}  // namespace
