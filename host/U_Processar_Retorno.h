#pragma once
// The host's return form as a return export receives it: the members the
// library reads and writes, in the host's order. The host owns the form and
// its components; the library borrows them for one call.

#include "platform/ui/Form.h"

#include <cstdint>

class TQuery;

// "Processar Arquivo Retorno".
class TF_Processar_Retorno : public TForm {
public:
    using TForm::TForm;

    TSpeedButton* b_processa = nullptr;     // "&Processa Retorno", disabled as designed
    TEdit* Edit2 = nullptr;                 // the return file's path
    TQuery* Q_Retorno = nullptr;            // the verdicts, in cached updates only
    TLabel* Label8 = nullptr;               // the kind of return
    TQuery* Q_LocalizaPagamento = nullptr;  // the item of a modality id
    std::int32_t TipoRetorno = 0;           // 1 scheduling confirmation, 0 payment confirmation
};
