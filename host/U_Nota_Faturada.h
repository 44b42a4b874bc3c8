#pragma once
// The host's invoice form as the duplicata exports receive it: the members
// the library reads and writes, in the host's order. The host owns the form
// and its components; the library borrows them for one call.

#include "platform/core/TextFile.h"
#include "platform/ui/Form.h"

#include <QString>

class TDataSet;
class TExtenso;
class TQuery;
class TRDprint;

class TF_Nota_Faturada : public TForm {
public:
    using TForm::TForm;

    TDataSet* DS_Nota = nullptr;                // the selected invoice: SEQUENCIAL_ROMANEIO
    TExtenso* Extenso = nullptr;                // the amount in words
    TQuery* Q_Duplicata = nullptr;              // one row per duplicata; its SQL the library replaces
    TRDprint* RDprint_Duplicata = nullptr;      // the duplicata printer
    TQuery* Q_Qtde_Distribuicao = nullptr;      // :SEQUENCIAL_ROMANEIO gives QUANTIDADE
    TQuery* Q_Duplicata_Sem_Titulo = nullptr;   // its SQL stands in when the invoices have no titles
    TQuery* Q_Observacao = nullptr;             // the title's observations; its SQL the library replaces
    QString ValorExtenso;                       // the amount in words
    QString LinhaExtenso1, LinhaExtenso2, LinhaExtenso3;
    QString SQL_Base;                           // the duplicata query's text, without the library's lines
    TTextFile ArquivoDuplicata;                 // "Dup.txt"
    QString CondicoesEspeciais;                 // kept between calls
    bool CondicoesPerguntadas = false;
};
