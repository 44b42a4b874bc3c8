// What a bank reads of a payee, a vehicle and a contributor is what the
// host meant: a PIX item's text begins with the document the file writes
// for its payee, letters kept; a plate is its letters and digits; a RENAVAM
// goes whole, its eleven digits where the field holds them, or the item is
// refused naming the field. One row per configuration, each on the demo
// batch of its bank, and a sweep of every declared record for the rules
// the fields carry.

#include "remessa/registro/U_Registro.h"
#include "support/Exportacoes.h"
#include "support/RemessaTest.h"

namespace {

struct TCampoLido {
    const char* caso;
    int pagamento;
    const char* sql;      // the item as the case has it
    int linha;            // the item's line in the file, from 1
    int de, ate;          // the field's columns
    const char* escrito;  // what they hold; none: the item is refused, naming the field
    const char* campo = nullptr;
    int item = 0;
    bool consultaSemLetras = false;  // the host's query writes a document's digits alone into INFORMACAO_PIX
};

const TCampoLido Casos[] = {
    // Bradesco CNAB 240: the PIX of 306 by key, of 307 by QR code; A 178-191 and B 63-76 begin with the payee's document.
    {"PixPorChaveDeCpf", 3, "", 17, 178, 191, "00052998224725"},
    {"PixPorChaveDeCnpjComLetras", 3,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET TIPO_PESSOA_FAVORECIDO = 'J', CNPJ_FAVORECIDO = '12.ABC.345/01DE-35'"
     " WHERE ID_TITULO_PAGAR_MODALIDADE = 306",
     17, 178, 191, "12ABC34501DE35"},
    {"PixPorQrCodeDeCnpjComLetras", 3,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CNPJ_FAVORECIDO = '66.473.702/0F01-09' WHERE ID_TITULO_PAGAR_MODALIDADE = 307",
     24, 63, 76, "664737020F0109"},
    {"PixPorQrCodeNoSegmentoB", 3,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CNPJ_FAVORECIDO = '66.473.702/0F01-09' WHERE ID_TITULO_PAGAR_MODALIDADE = 307",
     24, 19, 32, "664737020F0109"},
    {"PixDeOutraEmpresa", 3,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CNPJ_FAVORECIDO = '66.473.702/0F01-09' WHERE ID_TITULO_PAGAR_MODALIDADE = 307",
     23, 178, 217, nullptr, "INFORMACAO_PIX", 307, true},
    // Real: the vehicle at 139-147 and 155-161 of segment N (IPVA 620).
    {"RealPlacaMercosul", 6, "", 45, 155, 161, "ABC1D23"},
    {"RealRenavamDeNoveEmOnze", 6, "", 45, 139, 147, "123456789"},
    {"RealRenavamDeOnze", 6,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET RENAVAM = '98765432100' WHERE ID_TITULO_PAGAR_MODALIDADE = 620", 45, 139,
     147, nullptr, "RENAVAM", 620},
    // Itaú: the vehicle at 43-51 and 59-65 of its IPVA and DPVAT (522, 523).
    {"ItauPlacaAntiga", 5, "", 74, 59, 65, "ABC1234"},
    {"ItauPlacaMercosulDigitada", 5,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET PLACA = 'abc1d23' WHERE ID_TITULO_PAGAR_MODALIDADE = 523", 78, 59, 65,
     "ABC1D23"},
    {"ItauRenavamDeNoveEmOnze", 5, "", 74, 43, 51, "123456789"},
    {"ItauRenavamDeOnze", 5,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET RENAVAM = '98765432100' WHERE ID_TITULO_PAGAR_MODALIDADE = 523", 78, 43,
     51, nullptr, "RENAVAM", 523},
    // A contributor with a CPF is tried as a CPF.
    {"ItauContribuinteComCpf", 5,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET ID_CONTRIBUINTE = '529.982.247-25' WHERE ID_TITULO_PAGAR_MODALIDADE = 522",
     74, 25, 38, "00052998224725"},
    // Santander: the old RENAVAM at 139-147, the new one's twelve columns from 163 or 164 (IPVA 216, licensing 217).
    {"SantanderRenavamDeNoveEmOnze", 2, "", 56, 139, 147, "123456789"},
    {"SantanderRenavamDeOnzeNoNovo", 2, "", 60, 164, 175, "098765432100"},
    {"SantanderRenavamAntigoDeOnze", 2, "", 60, 139, 147, "000000000"},
    {"SantanderPlaca", 2, "", 60, 155, 161, "XYZ9876"},
    {"SantanderRenavamDeOnzeSemONovo", 2,
     "UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET NOVO_RENAVAM = NULL WHERE ID_TITULO_PAGAR_MODALIDADE = 217", 60, 139, 147,
     nullptr, "RENAVAM", 217},
};

void PrintTo(const TCampoLido& caso, std::ostream* os) { *os << caso.caso; }

class DocumentoPlacaRenavamTest : public ::testing::WithParamInterface<TCampoLido>, public RemessaTest {
protected:
    DocumentoPlacaRenavamTest() : RemessaTest(DoLote(GetParam().pagamento).exporta, GetParam().pagamento) {}

    // The file the run wrote, whatever the bank's extension.
    QStringList LinhasGravadas() const {
        const QDir pasta(DemoRemittanceFolder(dir.path()));
        const QStringList arquivos = pasta.entryList(QDir::Files);
        return arquivos.size() == 1 ? LinhasDe(Bytes(pasta.filePath(arquivos[0]))) : QStringList();
    }
};

TEST_P(DocumentoPlacaRenavamTest, IsWrittenWholeOrTheItemIsRefusedByName) {
    const TCampoLido& caso = GetParam();
    if (*caso.sql) host->Exec(QString::fromUtf8(caso.sql));
    // A host that builds the text of the document's digits alone.
    const TMudaEnvio semLetras = [](TF_Enviar_Pagamento_Banco& envio) {
        const QString antes =
            QStringLiteral("LPAD(UPPER(REPLACE(REPLACE(REPLACE(REPLACE(M.CNPJ_FAVORECIDO, '.', ''), '/', ''), '-', ''), ' ', '')), 14, '0')");
        ASSERT_TRUE(envio.SQLOriginalArquivo.contains(antes));
        envio.SQLOriginalArquivo.replace(antes, QStringLiteral("'06647370200109'"));
    };
    if (!caso.escrito) {
        EXPECT_THROW(Gera(caso.pagamento, caso.consultaSemLetras ? semLetras : TMudaEnvio()), EAbort);
        const QString campo =
            QStringLiteral("Linha %1, colunas %2-%3, campo %4: ").arg(caso.linha).arg(caso.de).arg(caso.ate).arg(caso.campo);
        const QString item = QStringLiteral("(item D%1)").arg(caso.item);
        const QStringList log = Log();
        EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.contains(campo) && l.endsWith(item); }))
            << log.join(u'\n').toStdString();
        EXPECT_EQ(Situacao(), "A|");
        EXPECT_TRUE(PastaVazia());
        return;
    }
    Gera(caso.pagamento);
    ASSERT_EQ(Situacao(), "E|PG151200") << Log().join(u'\n').toStdString();
    const QStringList linhas = LinhasGravadas();
    ASSERT_GE(linhas.size(), caso.linha);
    EXPECT_EQ(linhas[caso.linha - 1].mid(caso.de - 1, caso.ate - caso.de + 1), QString::fromLatin1(caso.escrito));
}

INSTANTIATE_TEST_SUITE_P(Configuracoes, DocumentoPlacaRenavamTest, ::testing::ValuesIn(Casos),
                         [](const auto& info) { return std::string(info.param.caso); });

// The rules no layout misses, by what each declared field reads: a plate
// is of letters and digits, a RENAVAM is never cut, and a PIX item's text
// is checked against the payee's document.
TEST(CamposDeclarados, EveryLayoutWritesThePlateAsTextTheRenavamWholeAndThePixWithItsPayee) {
    const auto le = [](const TCampo& campo, const char* coluna) {
        const TColunasLidas& colunas = campo.Fonte.Colunas();
        return std::any_of(colunas.begin(), colunas.end(),
                           [&](const TColunaLida& c) { return c.Nome.compare(QLatin1String(coluna), Qt::CaseInsensitive) == 0; });
    };
    int placas = 0, renavams = 0, pix = 0;
    for (const TRegistro* registro : TRegistro::Declarados())
        for (const TRegistro::TCombinacao& combinacao : registro->Combinacoes())
            for (const TCampo* campo : combinacao.Campos) {
                const std::string onde = std::string(registro->Declaracao().file_name()) + ":" +
                                         std::to_string(registro->Declaracao().line()) + ", column " + std::to_string(campo->Pos);
                if (le(*campo, "placa")) {
                    ++placas;
                    EXPECT_EQ(campo->Tipo.Classe, TTipoCampo::LetrasEDigitos) << onde;
                }
                if (le(*campo, "renavam") || le(*campo, "novo_renavam")) {
                    ++renavams;
                    EXPECT_TRUE(std::none_of(campo->Passos.begin(), campo->Passos.end(),
                                             [](const TPasso& p) { return p.Acao == TPasso::Primeiros; }))
                        << onde;
                }
                if (le(*campo, "informacao_pix")) {
                    ++pix;
                    EXPECT_TRUE(le(*campo, "cnpj_favorecido") && le(*campo, "tipo_pessoa_favorecido")) << onde;
                }
            }
    EXPECT_GT(placas, 0);
    EXPECT_GT(renavams, 0);
    EXPECT_GT(pix, 0);
}

}  // namespace
