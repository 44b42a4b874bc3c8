// Every reader reads a return exactly or refuses it, and an answer settles
// only the item that was sent: one row of the table for each decision.

#include "platform/core/Exceptions.h"
#include "retorno/RetornoFixture.h"
#include "retorno/U_ProcessarRetornoBrasil.h"
#include "retorno/U_ProcessarRetornoSantander.h"

namespace {

// Lines of CNAB240_SEGMENTOS.RET.
enum { Cabecalho, Lote1, A101, B101, A102, B102, A103, A104, TrailerLote1 = 12, J201 = 14, J52201, TrailerArquivo = 25 };

// Lines of BRADESCO_500.RET.
enum { BradescoD101 = 1, BradescoRast7005 = 7 };

// Lines of SAFRA_400.RET and UNIBANCO.RET.
enum { SafraL101 = 1, SafraK103 = 3 };
enum { UnibancoT101 = 1, UnibancoK102 = 2 };

void Transferencias(THostDatabase& host, const char* valores) {
    host.Exec(QStringLiteral("INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, SEQUENCIAL_PAGAMENTO, "
                             "SEQUENCIAL_CONTA_DESTINO) VALUES %1")
                  .arg(QLatin1String(valores)));
}

TEST_F(ProcessarRetornoTest, EachDecisionOfAStrictReading) {
    // Transfer 101 of the sent batch shares its number with payment item
    // 101; transfer 150 has no payment item of its number.
    Transferencias(*host, "(101, 1, 2), (150, 1, 2)");
    const auto seu = [](int linha, const char* numero) { return [=](QStringList& l) { Troca(l[linha], 74, 93, numero); }; };
    const auto ir1 = [](int linha, const QString& codigo) { return [=](QStringList& l) { Troca(l[linha], 231, 232, codigo); }; };
    const auto tipo = [](int linha, int coluna, const char* texto) {
        return [=](QStringList& l) { Troca(l[linha], coluna, coluna, texto); };
    };
    // Santander writes its numbers without their kind.
    const auto santander = [](const char* codigo) {
        return [=](QStringList& l) {
            Troca(l[A101], 74, 93, "102");
            Troca(l[A101], 231, 240, codigo);
            Troca(l[A103], 74, 93, "103");
            l = QStringList{l[Cabecalho], l[Lote1], l[A101], l[A103], l[TrailerLote1], l[TrailerArquivo]};
            for (QString& linha : l) Troca(linha, 1, 3, "033");
        };
    };
    struct Caso {
        const char* nome;
        std::function<void(QStringList&)> edita;
        const char* esperado;  // the first row, "ID|NUMERO_PAGAMENTO|TIPO|NUMERO_TITULO|IR1|SITUACAO";
                               // "!" and the refusal's words for a refused file, "?" for a refused field
        TLeitor leitor = ProcessarRetornoCNAB240;
        const char* fixture = "CNAB240_SEGMENTOS.RET";
        int banco = 1;
        bool reconta = true;
        const char* antes = nullptr;  // the database as the case needs it
    };
    const auto bradesco = [](int linha, int de, int ate, const QString& texto) {
        return [=](QStringList& l) { Troca(l[linha], de, ate, texto); };
    };
    const char* liquidado = "INSERT INTO TORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, DATA_BAIXA) VALUES (5001, 46370)";
    const Caso casos[] = {
        {"a title's answer", [](QStringList&) {}, "1|101|D|5001|00|OK"},
        {"a number of a transfer and a title", seu(A101, "101"), "1|101|X||00|AMBÍGUO"},
        {"a transfer's answer never settles a title", seu(A101, "T101"), "2|102|D|5002|BD|OK"},
        {"a number of a transfer alone", seu(A101, "150"), "2|102|D|5002|BD|OK"},
        {"an item of a batch never sent", seu(A101, "D112"), "2|102|D|5002|BD|OK"},
        {"an item sent to another bank", [](QStringList&) {}, "", ProcessarRetornoCNAB240, "CNAB240_SEGMENTOS.RET", 237},
        {"a hyphen in the reference", seu(A101, "D1-01"), "?linha 3: o campo SEU_NUMERO (nas colunas 74 a 93) tem \"D1-01"},
        {"a flipped bit in the reference", seu(A101, "D1²01"), "!a linha 3 tem na coluna 76 o byte 0xB2, que não é um caractere imprimível"},
        {"digits after a hyphen", seu(A101, "D1101-1"), "?linha 3: o campo SEU_NUMERO"},
        {"a blank before the reference", seu(A101, " D101"), "?linha 3: o campo SEU_NUMERO"},
        {"a small letter", seu(A101, "d101"), "?linha 3: o campo SEU_NUMERO"},
        {"no reference", seu(A101, ""), "?linha 3: o campo SEU_NUMERO"},
        {"a code cut short", ir1(A101, "0 "), "?linha 3: o campo IR1 (nas colunas 231 a 232) tem \"0 \""},
        {"a code of NUL bytes", ir1(A101, QString(2, QChar(0))), "!a linha 3 tem na coluna 231 o byte 0x00"},
        {"a control byte", tipo(B101, 100, "\x10"), "!a linha 4 tem na coluna 100 o byte 0x10"},
        {"the last control byte", tipo(B101, 101, "\x1F"), "!a linha 4 tem na coluna 101 o byte 0x1F"},
        {"the delete byte", tipo(B101, 102, "\x7F"), "!a linha 4 tem na coluna 102 o byte 0x7F"},
        {"a code in small letters", ir1(A101, "ok"), "?linha 3: o campo IR1"},
        {"a code the bank does not have", ir1(A101, "Q7"), "1|101|D|5001|Q7|"},
        {"a record of no type", tipo(B101, 8, "4"), "!a linha 4 não é um registro que o leiaute conheça (\"4\" na coluna 8"},
        {"a segment of none", tipo(B101, 14, "X"), "!a linha 4 não é um registro"},
        {"an authentication after A and after J, a statement after B", [](QStringList& l) {
             l.insert(J52201 + 1, Complemento(l[J201], u'Z'));
             l.insert(B101 + 1, Complemento(l[A101], u'Z'));
             l.insert(B101 + 1, Complemento(l[A101], u'D'));
         },
         "1|101|D|5001|00|OK"},
        {"an authentication right after a lote header", tipo(J201, 14, "Z"),
         "!a linha 15 é um segmento Z (\"Z\" na coluna 14), que vem uma vez depois de um segmento A ou J ou O ou N"},
        {"a detail become a complement it has", tipo(A102, 14, "B"),
         "!a linha 5 é um segmento B (\"B\" na coluna 14), que vem uma vez depois de um segmento A ou N"},
        {"a complement of another segment", [](QStringList& l) { l.swapItemsAt(B101, J52201); },
         "!a linha 4 é um segmento J-52 (\"J\" na coluna 14), que vem uma vez depois de um segmento J"},
        {"a complement without its detail", [](QStringList& l) { l.removeAt(J201); }, "!a linha 15 é um segmento J-52"},
        {"a title settled already", [](QStringList&) {}, "1|101|D|5001|00|LIQUIDADO", ProcessarRetornoCNAB240,
         "CNAB240_SEGMENTOS.RET", 1, true, liquidado},
        {"a detail outside its lote", [](QStringList& l) { l.removeAt(Lote1); }, "!a linha 2 é um detalhe fora de um lote"},
        {"a lote without its trailer", [](QStringList& l) { l.removeAt(TrailerLote1); },
         "!a linha 13 abre um lote antes do trailer do lote anterior"},
        {"the last lote without its trailer", [](QStringList& l) { l.removeAt(TrailerArquivo - 1); },
         "!o último lote não tem o seu trailer"},
        {"a detail repeated", [](QStringList& l) { l.insert(A101, l[A101]); },
         "!o trailer de lote da linha 14 conta \"000012\" registros nas colunas 18 a 23, e são 13",
         ProcessarRetornoCNAB240, "CNAB240_SEGMENTOS.RET", 1, false},
        {"a file given twice", [](QStringList& l) { l += l; }, "!a linha 27 vem depois do trailer do arquivo", ProcessarRetornoCNAB240,
         "CNAB240_SEGMENTOS.RET", 1, false},
        {"a lote trailer's count", [](QStringList& l) { Troca(l[TrailerLote1], 18, 23, "000011"); }, "!o trailer de lote da linha 13",
         ProcessarRetornoCNAB240, "CNAB240_SEGMENTOS.RET", 1, false},
        {"the file trailer's count", [](QStringList& l) { Troca(l[TrailerArquivo], 24, 29, "000027"); }, "!o trailer do arquivo da linha 26 conta",
         ProcessarRetornoCNAB240, "CNAB240_SEGMENTOS.RET", 1, false},
        {"Real's return in the generic reader", [](QStringList& l) { Troca(l[Cabecalho], 1, 3, "356"); }, "!ex_processar_retorno_real"},
        {"Itaú's return in the generic reader", [](QStringList& l) { Troca(l[Cabecalho], 1, 3, "341"); }, "!ex_processar_retorno_itau"},
        {"Santander's return in the generic reader", [](QStringList& l) { Troca(l[Cabecalho], 1, 3, "033"); },
         "!ex_processar_retorno_santander"},
        {"HSBC's return in the generic reader", [](QStringList& l) { Troca(l[Cabecalho], 1, 3, "399"); }, "!ex_processar_retorno_hsbc"},
        {"Banco do Brasil's number of a transfer and a title", seu(A101, "101"), "1|101|X||00|AMBÍGUO", ProcessarRetornoBrasil},
        {"Santander's scheduling confirmation", santander("BD"), "1|102|D|5002|BD|", ProcessarRetornoSantander,
         "CNAB240_SEGMENTOS.RET", 33},
        {"Santander's payment", santander("00"), "1|102|D|5002|00|OK", ProcessarRetornoSantander, "CNAB240_SEGMENTOS.RET", 33},
        {"Santander's number without its kind", [&](QStringList& l) {
             santander("00")(l);
             Troca(l[2], 74, 93, "D102");
         },
         "?linha 3: o campo SEU_NUMERO", ProcessarRetornoSantander, "CNAB240_SEGMENTOS.RET", 33},
        {"Safra's paid status", [](QStringList&) {}, "1|101|D|NF-1001|00|OK", ProcessarRetornoSafra, "SAFRA_400.RET", 422},
        {"Safra's status of no meaning", [](QStringList& l) { Troca(l[SafraL101], 109, 110, "99"); }, "1|101|D|NF-1001|99|",
         ProcessarRetornoSafra, "SAFRA_400.RET", 422},
        {"Safra's status cut short", [](QStringList& l) { Troca(l[SafraL101], 109, 110, "1 "); },
         "?linha 2: o campo SITUACAO (nas colunas 109 a 110) tem \"1 \"", ProcessarRetornoSafra, "SAFRA_400.RET", 422},
        {"Safra's rejection without further codes",
         [](QStringList& l) { Troca(l[SafraK103], 169, 273, ""), l = QStringList{l[0], l[SafraK103], l.last()}; },
         "1|103|D|NF-1003|12|REJEITADO", ProcessarRetornoSafra, "SAFRA_400.RET", 422},
        {"Safra's record of no kind", [](QStringList& l) { Troca(l[SafraL101], 108, 108, "X"); }, "!a linha 2 não é um registro",
         ProcessarRetornoSafra, "SAFRA_400.RET", 422},
        {"Safra's item marker", [](QStringList& l) { Troca(l[SafraL101], 38, 38, "X"); }, "?linha 2: o campo", ProcessarRetornoSafra,
         "SAFRA_400.RET", 422},
        {"Unibanco's status cut short", [](QStringList& l) { Troca(l[UnibancoT101], 376, 377, "1 "); },
         "?linha 2: o campo SITUACAO (nas colunas 376 a 377)", ProcessarRetornoUnibanco, "UNIBANCO.RET", 409},
        {"Unibanco's record of no type", [](QStringList& l) { Troca(l[UnibancoK102], 1, 1, "5"); }, "!a linha 3 não é um registro",
         ProcessarRetornoUnibanco, "UNIBANCO.RET", 409},
        {"Unibanco's payment of no kind, skipped", [](QStringList& l) { Troca(l[UnibancoK102], 65, 65, "5"); },
         "1|0000000101|X|||AMBÍGUO", ProcessarRetornoUnibanco, "UNIBANCO.RET", 409},
        {"Unibanco's detail count", [](QStringList& l) { l.insert(UnibancoK102, l[UnibancoK102]); }, "!o trailer do arquivo da linha 14 conta",
         ProcessarRetornoUnibanco, "UNIBANCO.RET", 409, false},
        {"Bradesco's answer", [](QStringList&) {}, "1|101|D|NF-1001/A|BW|OK", ProcessarRetornoBradesco,
         "BRADESCO_500.RET", 237},
        {"Bradesco's answer without codes", [](QStringList& l) { Troca(l[1], 279, 288, ""); }, "1|101|D|NF-1001/A||",
         ProcessarRetornoBradesco, "BRADESCO_500.RET", 237},
        {"Bradesco's record count", [](QStringList& l) { l.insert(1, l[1]); }, "!o trailer do arquivo da linha 12 conta", ProcessarRetornoBradesco,
         "BRADESCO_500.RET", 237, false},
        {"Bradesco's reference of letters", bradesco(BradescoD101, 120, 135, "DXXX"),
         "?linha 2: o campo SEU_NUMERO (nas colunas 120 a 135) tem \"DXXX", ProcessarRetornoBradesco, "BRADESCO_500.RET", 237},
        {"Bradesco's tracking code of letters", bradesco(BradescoRast7005, 120, 135, "DXXX"),
         "?linha 8: o campo SEU_NUMERO (nas colunas 120 a 135) tem \"DXXX", ProcessarRetornoBradesco, "BRADESCO_500.RET", 237},
        {"Bradesco's control byte", bradesco(BradescoD101, 265, 265, "\x10"), "!a linha 2 tem na coluna 265 o byte 0x10",
         ProcessarRetornoBradesco, "BRADESCO_500.RET", 237},
        {"Bradesco's delete byte past the last eight", bradesco(BradescoD101, 499, 499, "\x7F"),
         "!a linha 2 tem na coluna 499 o byte 0x7F", ProcessarRetornoBradesco, "BRADESCO_500.RET", 237},
        {"Bradesco's answer of a title settled already", [](QStringList&) {}, "1|101|D|NF-1001/A|BW|LIQUIDADO",
         ProcessarRetornoBradesco, "BRADESCO_500.RET", 237, true, liquidado},
        {"Safra's answer of a title settled already", [](QStringList&) {}, "1|101|D|NF-1001|00|LIQUIDADO", ProcessarRetornoSafra,
         "SAFRA_400.RET", 422, true, liquidado},

        // Last, for it takes transfer 101 away.
        {"Unibanco's answer of a title settled already", [](QStringList&) {}, "1|0000000101|D|5001||LIQUIDADO",
         ProcessarRetornoUnibanco, "UNIBANCO.RET", 409, true,
         "DELETE FROM TORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA WHERE ID_ITEM_PAGAMENTO_TRANSF = 101; "
         "INSERT INTO TORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, DATA_BAIXA) VALUES (5001, 46370)"},
    };
    for (const Caso& c : casos) {
        EnviadoAo(c.banco);
        if (c.antes) host->Exec(c.antes);
        retorno.Form.b_processa->setEnabled(true);
        const QString caminho = Editado(c.fixture, c.edita, c.reconta);
        QString lido;
        try {
            Le(caminho, c.leitor);
            lido = Linhas({"ID", "NUMERO_PAGAMENTO", "TIPO", "NUMERO_TITULO", "IR1", "SITUACAO"}).value(0);
        } catch (const EInOutError& e) {
            lido = u'!' + e.Message();
        } catch (const EConvertError& e) {
            lido = u'?' + e.Message();
        }
        const QString esperado = QString::fromUtf8(c.esperado);
        if (esperado.startsWith(u'!') || esperado.startsWith(u'?')) {
            EXPECT_TRUE(lido.startsWith(esperado[0]) && lido.contains(esperado.mid(1))) << c.nome << ": " << lido.toStdString();
            EXPECT_TRUE(NadaAProcessar()) << c.nome;
        } else
            EXPECT_EQ(lido, esperado) << c.nome;
        host->Exec("DELETE FROM TORVA_FIN.TITULO_PAGAR");
        EnviadoAo(1);
    }
}

}  // namespace
