/*
 * Checks five field lists against a text fixture and tries the key lookup on two of them. Each
 * list is flattened to one text line an entry, the lists are joined in a fixed order, and the
 * result is compared with the fixture line by line, so moving an entry fails as surely as changing
 * one.
 */
#include "frame/UDeDadosParaJSON.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using enum TJSONTipoCampo;

QString NomeDoTipo(TJSONTipoCampo tipo) {
    // The kind's integer value is the index here, so the names must stand in the enumerators'
    // order.
    static const char* const nomes[] = {"tpString", "tpNumeric", "tpInteger", "tpBoolean", "tpDate", "tpDateTime", "tpMoney"};
    return QString::fromLatin1(nomes[int(tipo)]);
}

// One line an entry, "list|key|column|API field|kind", in the lists' order.
QStringList Linhas(const char* nome, const TListaCampos& lista) {
    QStringList linhas;
    for (int i = 0; i < lista.Count(); ++i) {
        const TListaCampos::TItem& item = lista[i];
        linhas << QStringList{QString::fromLatin1(nome), item.Chave, item.Campo.NomeColunaDataSet, item.Campo.NomeColunaAPI,
                              NomeDoTipo(item.Campo.TipoDoCampoJSON)}
                      .join(u'|');
    }
    return linhas;
}

TEST(DeDadosParaJSON, TheFiveListsHoldTheMapInItsOrder) {
    QFile arquivo(QStringLiteral(TARVELO_FIXTURES "/frame/listas_campos_json.txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly | QIODevice::Text));
    // The final newline would otherwise leave an empty last entry.
    const QStringList esperadas = QString::fromUtf8(arquivo.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList linhas = Linhas("ListaCamposTitulo", ListaCamposTitulo) + Linhas("ListaCamposImpressao", ListaCamposImpressao) +
                               Linhas("ListaCamposCedente", ListaCamposCedente) + Linhas("ListaCamposConta", ListaCamposConta) +
                               Linhas("ListaCamposConvenio", ListaCamposConvenio);
    // Runs to the longer of the two; value(i) gives an empty string past the end, so a missing or
    // extra entry fails with its line number.
    for (qsizetype i = 0; i < std::max(linhas.size(), esperadas.size()); ++i)
        EXPECT_EQ(linhas.value(i), esperadas.value(i)) << "line " << i + 1;
}

TEST(DeDadosParaJSON, AKeyFindsItsFirstEntry) {
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(ListaCamposTitulo.Busca("VALOR"), nullptr);
    EXPECT_EQ(ListaCamposTitulo.Busca("VALOR")->TipoDoCampoJSON, tpMoney);
    ASSERT_NE(ListaCamposTitulo.Busca(""), nullptr);
    EXPECT_EQ(ListaCamposTitulo.Busca("")->NomeColunaAPI, "TituloCodDesconto");
    EXPECT_EQ(ListaCamposConta.Busca("TituloValor"), nullptr);
}

}  // namespace
