#pragma once
// Hand-laid returns of the banks' CNAB 240 variants: each line puts at its
// bank's columns what the reader's layout reads, in lotes between a header
// and trailers that count them. Each bank's return of every segment its
// reader reads answers payment items 101 to 112 of RetornoFixture.h.

#include "retorno/RetornoFixture.h"

#include <utility>
#include <vector>

namespace retornos {

using TCampos = std::vector<std::pair<int, QString>>;

// A 240-column record: the texts at their first columns, blanks elsewhere.
inline QString Registro(const QString& banco, const char* tipo, const TCampos& campos) {
    QString linha(240, u' ');
    Troca(linha, 1, 3, banco);
    Troca(linha, 8, 8, QString::fromLatin1(tipo));
    for (const auto& [coluna, texto] : campos) linha.replace(coluna - 1, texto.size(), texto);
    return linha;
}

inline QString Digitos(qint64 valor, int largura) { return QString::number(valor).rightJustified(largura, u'0'); }

inline QString Lote(const QString& banco, const char* servico = "20", const char* forma = "01") {
    return Registro(banco, "1", {{10, servico}, {12, forma}});
}

// Header (a return, with HSBC's kind of return at column 181), the lines
// in their lotes, trailers that count them.
inline QStringList Arquivo(const QString& banco, const QStringList& linhas, const char* tipoRetorno = " ") {
    QStringList arquivo{Registro(banco, "0", {{143, "2"}, {181, QString::fromLatin1(tipoRetorno)}})};
    bool lote = false;
    for (const QString& linha : linhas) {
        const bool cabecalho = linha.mid(7, 1) == u"1";
        if (lote && cabecalho) arquivo << Registro(banco, "5", {});
        if (!lote && !cabecalho) arquivo << Lote(banco);
        lote = true;
        arquivo << linha;
    }
    if (lote) arquivo << Registro(banco, "5", {});
    arquivo << Registro(banco, "9", {});
    Reconta(arquivo, LeitorCNAB240().Arquivo);
    return arquivo;
}

// ---------------------------------------------------------------- Itaú

inline QString ItauA(const char* item, const char* codigos, qint64 documento = 10000, qint64 pago = 9950) {
    return Registro("341", "3", {{14, "A"}, {21, "237"}, {24, "03456"}, {29, "7"}, {30, "000012345678"}, {42, "9"},
                                 {44, "FORNECEDOR A"}, {74, item}, {94, "16122026"}, {120, Digitos(documento, 15)},
                                 {155, "17122026"}, {163, Digitos(pago, 15)}, {231, codigos}});
}

// Itaú's N of each tax form: the amounts and dates where the form has them.
inline QString ItauN(const char* forma, const char* item, int documento, int pago, int vencimento, int pagamento) {
    return Registro("341", "3", {{14, "N"}, {18, forma}, {documento, Digitos(18000, 14)}, {pago, Digitos(18550, 14)},
                                 {vencimento, "15122026"}, {pagamento, "16122026"}, {166, "TRIBUTO"}, {196, item}, {231, "00"}});
}

inline QStringList ItauSegmentos() {
    return {
        Lote("341"),
        ItauA("101", "00"),
        Registro("341", "3", {{14, "J"}, {18, "34191"}, {62, "BOLETO ITAU"}, {92, "20122026"}, {100, Digitos(20000, 15)},
                              {145, "16122026"}, {153, Digitos(20500, 15)}, {183, "102"}, {231, "00"}}),
        // A J-52 is a detail too: it counts, and its drawer's name in columns 183-202 is no seu número.
        Registro("341", "3", {{14, "J"}, {18, "521"}, {148, "SACADOR AVALISTA DO BOLETO LTDA"}}),
        Registro("341", "3", {{14, "O"}, {18, "341"}, {38, "1234"}, {42, "0056789"}, {66, "CONTA DE AGUA"}, {96, "18122026"},
                              {122, Digitos(4550, 15)}, {137, "16122026"}, {175, "104"}, {231, "00"}}),
        Registro("341", "3", {{14, "O"}, {18, "356"}, {38, "1234"}, {42, "0056789"}, {66, "CONTA DE LUZ"}, {96, "18122026"},
                              {122, Digitos(4550, 15)}, {137, "16122026"}, {175, "105"}, {231, "00"}}),
        ItauN("01", "107", 44, 86, 100, 100),   // GPS
        ItauN("02", "108", 64, 106, 120, 128),  // DARF
        ItauN("05", "109", 83, 125, 139, 147),  // GARE
        ItauN("07", "110", 67, 95, 109, 117),   // IPVA
        ItauA("112", "00"),                     // of a batch never sent: not found
    };
}

// ---------------------------------------------------------------- Santander

inline QString SantanderA(const char* item, const char* codigos) {
    return Registro("033", "3", {{14, "A"}, {21, "033"}, {24, "03456"}, {30, "000000012345"}, {44, "FORNECEDOR A"}, {74, item},
                                 {94, "16122026"}, {120, Digitos(10000, 15)}, {155, "16122026"}, {163, Digitos(10000, 15)},
                                 {231, codigos}});
}

inline QStringList SantanderSegmentos() {
    return {
        Lote("033"),
        SantanderA("101", "00"),
        Registro("033", "3", {{14, "I"}, {33, "EMPRESA COM UM NOME DE QUARENTA LETRAS!!"}, {113, Digitos(30000, 15)},
                              {128, "16122026"}, {136, "102"}, {231, "00"}}),
        Registro("033", "3", {{14, "J"}, {18, "34191"}, {62, "BOLETO"}, {92, "20122026"}, {100, Digitos(20000, 15)},
                              {145, "16122026"}, {153, Digitos(20500, 15)}, {183, "103"}, {231, "00"}}),
        Registro("033", "3", {{14, "J"}, {15, " "}, {18, "52"}, {183, "104"}, {231, "00"}}),  // J-52: passed over
        Registro("033", "3", {{14, "O"}, {18, "836"}, {62, "CONTA DE LUZ"}, {92, "18122026"}, {100, "16122026"},
                              {108, Digitos(4550, 15)}, {123, "105"}, {231, "00"}}),
        Registro("033", "3", {{14, "N"}, {18, "107"}, {58, "TRIBUTO"}, {88, "16122026"}, {96, Digitos(18000, 15)}, {231, "00"}}),
    };
}

// ---------------------------------------------------------------- HSBC

inline QString HsbcA(const char* item, const char* codigos, const char* inteiro = "00000000100", const char* centavos = "00") {
    return Registro("399", "3", {{14, "A"}, {21, "399"}, {24, "03456"}, {30, "000000012345"}, {42, "6"}, {44, "FORNECEDOR A"},
                                 {74, item}, {94, "16122026"}, {122, inteiro}, {133, centavos}, {231, codigos}});
}

// Payments and a transfer lote, of a confirmation of payments ("0" at
// column 181); transfers 102 and 150 are its transfer items.
inline QStringList HsbcSegmentos() {
    return {
        Lote("399", "20", "01"),
        HsbcA("101", "00", "00000000123", "45"),
        Registro("399", "3", {{14, "B"}, {231, "00"}}),
        Registro("399", "3", {{14, "O"}, {123, "103"}, {231, "00"}}),  // O and N: passed over, not counted
        Registro("399", "3", {{14, "N"}, {18, "104"}, {231, "00"}}),
        Lote("399", "50", "03"),
        HsbcA("150", "00"),
        // The transfer's seu número lies inside the name.
        Registro("399", "3", {{14, "J"}, {18, "39991"}, {62, "BOLETO"}, {74, "102"}, {92, "20122026"}, {145, "16122026"},
                              {155, Digitos(20000, 13)}, {183, "105"}, {231, "00"}}),
        // A J-52 is a detail too: it counts, and its blank columns 183-202 are no seu número.
        Registro("399", "3", {{14, "J"}, {15, " "}, {18, "521"}, {148, "SACADOR AVALISTA DO BOLETO LTDA"}}),
        HsbcA("103", "00"),  // no transfer 103, and never payment item 103
        Lote("399", "20", "01"),
        HsbcA("104", "00"),
    };
}

// ---------------------------------------------------------------- Real and Bradesco

inline QStringList RealSegmentos() {
    const auto a = [](const char* item, const char* codigos, const char* pagamento) {
        return Registro("356", "3", {{14, "A"}, {21, "356"}, {44, "FORNECEDOR A"}, {74, item}, {94, pagamento},
                                     {120, Digitos(10000, 15)}, {155, "01012027"}, {163, Digitos(99999, 15)}, {231, codigos}});
    };
    return {
        Lote("356"),
        a("101", "BD", "16122026"),
        // A bill of a batch never sent: not found.
        Registro("356", "3", {{14, "J"}, {18, "35691"}, {183, "112"}, {231, "00"}}),
        // Its J-52 is handled: it counts, and its drawer's name is no seu número.
        Registro("356", "3", {{14, "J"}, {15, " "}, {18, "521"}, {148, "SACADOR AVALISTA DO BOLETO LTDA"}}),
        a("104", "00", "        "),   // a blank date is no date
        a("105", "AG", "00000000"),
    };
}

inline QStringList BradescoSegmentos() {
    const auto a = [](const char* item) {
        return Registro("237", "3", {{14, "A"}, {21, "237"}, {74, item}, {94, "16122026"}, {155, "16122026"},
                                     {163, Digitos(10000, 15)}, {231, "BD"}});
    };
    return {
        Lote("237"),
        a("D0000000101"),
        a("T102"),  // a transfer: never a title
        Registro("237", "3", {{14, "J"}, {18, "23791"}, {183, "D112"}, {231, "00"}}),  // of a batch never sent
        Registro("237", "3", {{14, "J"}, {15, "0"}, {18, "52"}, {183, "103"}, {231, "00"}}),  // passed over, not counted
        a("0104"),
    };
}

}  // namespace retornos
