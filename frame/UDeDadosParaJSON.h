#pragma once
// The map between the receivable titles' data and the fields of the
// boleto-registration service's JSON (payer, beneficiary, agreement,
// account and title). Each entry ties a dataset column to an API field and
// to the JSON kind of its value. The lists exist while the library is
// loaded and never change; a writer of the service's requests reads them.

#include <QString>
#include <vector>

enum class TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

struct TDeDadosParaJSON {
    QString NomeColunaDataSet;  // may be empty
    QString NomeColunaAPI;      // may be empty
    TJSONTipoCampo TipoDoCampoJSON;
};

// Entries under keys in the order they were added; keys repeat (the empty
// one does).
class TListaCampos {
public:
    struct TItem {
        QString Chave;
        TDeDadosParaJSON Campo;
    };

    explicit TListaCampos(std::vector<TItem> itens) : itens_(std::move(itens)) {}
    int Count() const { return int(itens_.size()); }
    const TItem& operator[](int i) const { return itens_.at(size_t(i)); }
    // The first entry under the key; null when there is none.
    const TDeDadosParaJSON* Busca(const QString& chave) const;

private:
    std::vector<TItem> itens_;
};

extern const TListaCampos ListaCamposTitulo;     // keyed by column
extern const TListaCampos ListaCamposImpressao;  // keyed by column
extern const TListaCampos ListaCamposCedente;    // keyed by API field; the entries' names empty
extern const TListaCampos ListaCamposConta;      // as ListaCamposCedente
extern const TListaCampos ListaCamposConvenio;   // as ListaCamposCedente
