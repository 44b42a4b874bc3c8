#pragma once
// The banks the plug-in writes remittances for, one row a remittance
// export: the unit that declares its records, their widths, the demo's
// batches it sends and the reader of its return. The demo runs it, and the
// tests walk it and check it against the plug-in's exports, so that a bank
// left out of it fails a test.

#include <optional>
#include <vector>

// A batch of the demo and what it is.
struct TDemoJob {
    double batch;
    const char* caption;
    bool refused = false;  // the run refuses it, and the demo shows why
};

// The export that reads the bank's return in the layout.
struct TBankReader {
    int bank;            // 0: any bank's return without a reader of its own
    const char* layout;  // LEIAUTE_PAGFOR
    const char* exportName;
    bool confirmsScheduling;  // before the payment day it sends a scheduling confirmation
};

struct TBank {
    const char* remittanceExport;
    const char* unit;         // in remessa/
    std::vector<int> widths;  // of the records the unit declares
    std::vector<TDemoJob> jobs;  // in the demo's order
    std::optional<TBankReader> reader;
};

inline const TBank Banks[] = {
    {"ex_gera_pagamento_eletronico_bradescocnab240", "U_GeraPagamentoEletronicoBradescoCNAB240.cpp", {240},
     {{3, "Bradesco CNAB 240"}}, TBankReader{237, "CNAB 240", "ex_processar_retorno_bradescocnab240", false}},
    {"ex_gera_pagamento_eletronico_bradesco", "U_GeraPagamentoEletronicoBradesco.cpp", {500}, {{4, "Bradesco PAGFOR 500"}},
     TBankReader{237, "CNAB 500", "ex_processar_retorno_bradesco", true}},
    {"ex_gera_pagamento_eletronico_safra", "U_GeraPagamentoEletronicoSafra.cpp", {400}, {{9, "Safra 400"}},
     TBankReader{422, "CNAB 400", "ex_processar_retorno_safra", true}},
    {"ex_gera_pagamento_eletronico_citibank", "U_GeraPagamentoEletronicoCitiBank.cpp", {600, 100}, {{10, "Citibank PAY/TRL"}},
     std::nullopt},
    {"ex_gera_pagamento_eletronico_unibanco", "U_GeraPagamentoEletronicoUnibanco.cpp", {320}, {{8, "Unibanco 320"}},
     TBankReader{409, "CNAB 320", "ex_processar_retorno_unibanco", true}},
    {"ex_gera_pagamento_eletronico_brasil", "U_GeraPagamentoEletronicoBrasil.cpp", {240}, {{1, "Banco do Brasil CNAB 240"}},
     TBankReader{1, "CNAB 240", "ex_processar_retorno_brasil", false}},
    {"ex_gera_pagamento_eletronico_real", "U_GeraPagamentoEletronicoReal.cpp", {240}, {{6, "Banco Real CNAB 240"}},
     TBankReader{356, "CNAB 240", "ex_processar_retorno_real", false}},
    {"ex_gera_pagamento_eletronico_itau", "U_GeraPagamentoEletronicoItau.cpp", {240}, {{5, "Itaú CNAB 240"}},
     TBankReader{341, "CNAB 240", "ex_processar_retorno_itau", true}},
    {"ex_gera_pagamento_eletronico_santander", "U_GeraPagamentoEletronicoSantander.cpp", {240},
     {{2, "Santander CNAB 240"}, {13, "Santander CNAB 240, an identified credit", true}},
     TBankReader{33, "CNAB 240", "ex_processar_retorno_santander", true}},
    {"ex_gera_pagamento_eletronico_hsbc", "U_GeraPagamentoEletronicoHSBC.cpp", {240}, {{7, "HSBC CNAB 240"}},
     TBankReader{399, "CNAB 240", "ex_processar_retorno_hsbc", true}},
    {"ex_gera_pagamento_eletronico_cnab240", "U_GeraPagamentoEletronicoCNAB240.cpp", {240},
     {{12, "CNAB 240, Banco do Brasil"}, {11, "CNAB 240, Sicoob"}},
     TBankReader{0, "CNAB 240", "ex_processar_retorno_cnab240", false}},
};
