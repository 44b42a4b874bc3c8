// A company registered since July 2026 has a CNPJ of letters and digits.
// Every configuration, with the host's check of documents on or off, writes
// the payee's and the paying company's document as the host holds it, its
// letters in capitals, in the columns and width of a numeric one, zero-filled;
// a CNPJ whose check digits fail is refused, naming the item, and no file
// carries a document other than the host's.

#include "support/Exportacoes.h"
#include "support/RemessaTest.h"

#include <map>

namespace {

// The demo's supplier Aço Forte and its paying company, as their documents
// are written: by every layout but Safra's, which writes a numeric one's
// check digits after a zero and cuts the last.
const QString Fornecedor = QStringLiteral("98.765.432/0001-98");
const QByteArray FornecedorEscrito = "98765432000198", FornecedorNoSafra = "98765432000109";
const QString Empresa = QStringLiteral("12.345.678/0001-95");
const QByteArray EmpresaEscrita = "12345678000195", EmpresaNoSafra = "12345678000109";

enum class TDono { Fornecedor, Empresa };

struct TDocumento {
    const char* caso;
    TDono dono;
    const char* documento;  // as the host holds it
    const char* escrito;    // where the numeric one stood; none when refused
    bool soSemValidar = false;  // the host's check of documents refuses it, so only a run without it writes it
};

const TDocumento Documentos[] = {
    {"ExemploFederal", TDono::Fornecedor, "12.ABC.345/01DE-35", "12ABC34501DE35"},
    // Its digits alone are the valid numeric CNPJ 06.647.370/2001-09, another company.
    {"DigitosDeOutraEmpresa", TDono::Fornecedor, "66.473.702/0F01-09", "664737020F0109"},
    {"EmMinusculas", TDono::Fornecedor, "12.abc.345/01de-35", "12ABC34501DE35"},
    {"DigitoErrado", TDono::Fornecedor, "98.765.432/0001-99", nullptr},
    // Zeros before a CNPJ past its 14 characters are no part of it; a comma is no mark of its typing.
    {"ZerosAlemDe14", TDono::Fornecedor, "0098765432000198", "98765432000198", true},
    {"ComVirgulas", TDono::Fornecedor, "98,765,432/0001-98", nullptr},
    {"DaEmpresa", TDono::Empresa, "12ABC34501DE35", "12ABC34501DE35"},
};

struct TCasoDocumento {
    TExportacao exportacao;
    bool validaDocumentos;  // the host's VALIDAR_CNPJ_CPF
    TDocumento documento;
};

std::vector<TCasoDocumento> Casos() {
    std::vector<TCasoDocumento> casos;
    for (const TExportacao& exportacao : Aceitas())
        for (const bool valida : {true, false})
            for (const TDocumento& documento : Documentos)
                if (!(valida && documento.soSemValidar)) casos.push_back({exportacao, valida, documento});
    return casos;
}

void PrintTo(const TCasoDocumento& caso, std::ostream* os) { *os << caso.exportacao.nome << "/" << caso.documento.caso; }

class CnpjAlfanumericoTest : public ::testing::WithParamInterface<TCasoDocumento>, public RemessaTest {
protected:
    CnpjAlfanumericoTest() : RemessaTest(GetParam().exportacao.exporta, GetParam().exportacao.pagamento) {}

    // The batch's file from the demo as it stands, written once for every case of the batch
    // on a demo of its own, which a new one then replaces.
    QByteArray ArquivoDoDemo() {
        static std::map<int, QByteArray> arquivos;
        const int pagamento = GetParam().exportacao.pagamento;
        if (auto achado = arquivos.find(pagamento); achado != arquivos.end()) return achado->second;
        Gera();
        const QByteArray bytes = Bytes(ArquivoGerado());
        QFile::remove(ArquivoGerado());
        database.DetachHandle();
        host = THostDatabase::Create({});
        const TarveloHostConnection connection = host->Connection();
        database.AdoptHandle(&connection);
        FillDemoData(*host, dir.path());
        return arquivos[pagamento] = bytes;
    }

    // The file the run wrote, whatever the bank's extension.
    QString ArquivoGerado() const {
        const QDir pasta(DemoRemittanceFolder(dir.path()));
        const QStringList arquivos = pasta.entryList(QDir::Files);
        return arquivos.size() == 1 ? pasta.filePath(arquivos[0]) : QString();
    }

    void TrocaDocumento() {
        const TCasoDocumento& caso = GetParam();
        host->Exec(QStringLiteral("UPDATE TORVA.CONFIG_TORVA SET VALIDAR_CNPJ_CPF = %1").arg(caso.validaDocumentos ? 1 : 0));
        const QString novo = QString::fromUtf8(caso.documento.documento);
        if (caso.documento.dono == TDono::Fornecedor) {
            host->Exec("UPDATE TORVA_MAT.FORNECEDOR SET CGC = '" + novo + "' WHERE CGC = '" + Fornecedor + "'");
            host->Exec("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET CNPJ_FAVORECIDO = '" + novo +
                       "' WHERE CNPJ_FAVORECIDO = '" + Fornecedor + "'");
            return;
        }
        host->Exec("UPDATE TORVA_FIS.EMPRESA SET CGC = '" + novo + "' WHERE CGC = '" + Empresa + "'");
        host->Exec("UPDATE TORVA_FIN.CONTA_CORRENTE SET CNPJ_EMPRESA = '" + novo + "'");
        // The company pays the boletos that name it as their payer, and the taxes it owes.
        for (const char* coluna : {"CNPJ_CPF_PAGADOR", "CNPJ_CPF_SACADOR", "ID_CONTRIBUINTE"})
            host->Exec(QStringLiteral("UPDATE TORVA_FIN.TITULO_PAGAR_MODALIDADE SET %1 = '%2'"
                                      " WHERE REPLACE(REPLACE(REPLACE(%1, '.', ''), '/', ''), '-', '') = '%3'")
                           .arg(QLatin1String(coluna), novo, QLatin1String(EmpresaEscrita)));
    }
};

TEST_P(CnpjAlfanumericoTest, WritesTheHostsDocumentOrRefusesTheItem) {
    const TCasoDocumento& caso = GetParam();
    const QByteArray demo = ArquivoDoDemo();
    const bool doFornecedor = caso.documento.dono == TDono::Fornecedor;
    const std::vector<QByteArray> antes = doFornecedor ? std::vector{FornecedorEscrito, FornecedorNoSafra}
                                                       : std::vector{EmpresaEscrita, EmpresaNoSafra};
    ASSERT_TRUE(std::any_of(antes.begin(), antes.end(), [&](const QByteArray& a) { return demo.contains(a); }))
        << "the demo batch carries no " << antes[0].toStdString();
    TrocaDocumento();
    const qsizetype mensagensDoDemo = ui.Script().Messages().size();
    if (!caso.documento.escrito) {
        EXPECT_THROW(Gera(), EAbort);
        const QStringList log = Log();
        const QString documento = QString::fromUtf8(caso.documento.documento);
        // The check of the items names the title; the field's, the item and the field.
        EXPECT_TRUE(std::all_of(log.begin(), log.end(), [&](const QString& linha) {
            return !linha.startsWith(u"0|") &&
                   (linha.endsWith("|CNPJ " + documento + " está inválido!") ||
                    (linha.contains("\"" + documento + "\" não é um CNPJ válido") && linha.contains(", campo ") &&
                     linha.contains("(item D")));
        })) << log.join(u'\n').toStdString();
        EXPECT_FALSE(log.isEmpty());
        EXPECT_EQ(ui.Script().Messages().mid(mensagensDoDemo), QStringList{"Envio do arquivo cancelado !"});
        EXPECT_EQ(Situacao(), "A|");
        EXPECT_TRUE(PastaVazia());
        return;
    }
    Gera();
    ASSERT_EQ(Situacao(), "E|PG151200") << Log().join(u'\n').toStdString();
    QByteArray esperado = demo;
    // The demo's own document, however typed, leaves its file as it was.
    if (antes[0] != caso.documento.escrito)
        for (const QByteArray& escrito : antes) esperado.replace(escrito, caso.documento.escrito);
    const QStringList escritas = LinhasDe(Bytes(ArquivoGerado())), esperadas = LinhasDe(esperado);
    ASSERT_EQ(escritas.size(), esperadas.size());
    for (qsizetype n = 0; n < escritas.size(); ++n) EXPECT_EQ(escritas[n], esperadas[n]) << "line " << n + 1;
}

INSTANTIATE_TEST_SUITE_P(Configuracoes, CnpjAlfanumericoTest, ::testing::ValuesIn(Casos()), [](const auto& info) {
    return info.param.exportacao.nome + (info.param.validaDocumentos ? "_Validando_" : "_SemValidar_") +
           info.param.documento.caso;
});

}  // namespace
