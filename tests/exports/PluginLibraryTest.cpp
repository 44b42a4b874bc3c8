#include "hostsim/Banks.h"

#include <QFile>
#include <QRegularExpression>
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <set>
#include <string>

namespace {

// The names the library's dynamic symbol table defines, read from its file.
std::set<std::string> SimbolosDefinidos(const char* caminho) {
    QFile arquivo(QString::fromLocal8Bit(caminho));
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    const QByteArray elf = arquivo.readAll();
    const auto* cabecalho = reinterpret_cast<const Elf64_Ehdr*>(elf.constData());
    const auto* secoes = reinterpret_cast<const Elf64_Shdr*>(elf.constData() + cabecalho->e_shoff);
    std::set<std::string> nomes;
    for (int i = 0; i < cabecalho->e_shnum; ++i) {
        if (secoes[i].sh_type != SHT_DYNSYM) continue;
        const char* textos = elf.constData() + secoes[secoes[i].sh_link].sh_offset;
        const auto* simbolos = reinterpret_cast<const Elf64_Sym*>(elf.constData() + secoes[i].sh_offset);
        for (size_t s = 0; s < secoes[i].sh_size / sizeof(Elf64_Sym); ++s)
            if (simbolos[s].st_shndx != SHN_UNDEF) nomes.insert(textos + simbolos[s].st_name);
    }
    return nomes;
}

// A bank the plug-in writes or reads files for and the table of banks
// leaves out is in no test of every bank nor in the demo.
TEST(PluginLibrary, ItsBankExportsAreThoseOfTheTableOfBanks) {
    std::set<std::string> exportadas;
    for (const std::string& nome : SimbolosDefinidos(TARVELO_PLUGIN_PATH))
        if (nome.starts_with("ex_gera_pagamento_eletronico_") || nome.starts_with("ex_processar_retorno_")) exportadas.insert(nome);
    std::set<std::string> doQuadro;
    for (const TBank& banco : Banks) {
        doQuadro.insert(banco.remittanceExport);
        if (banco.reader) doQuadro.insert(banco.reader->exportName);
    }
    for (const std::string& nome : exportadas)
        EXPECT_TRUE(doQuadro.contains(nome)) << "the plug-in exports " << nome
                                             << ", which no row of the table of banks names: give its bank a row in hostsim/Banks.h";
    for (const std::string& nome : doQuadro)
        EXPECT_TRUE(exportadas.contains(nome)) << "hostsim/Banks.h names " << nome
                                               << ", which the plug-in does not export: define it in exports/Exports.cpp";
}

// The compiler checks every export the plug-in defines against the
// installed header; this checks every one the header declares is defined.
TEST(PluginLibrary, DefinesEveryExportItsHeaderDeclares) {
    QFile cabecalho(QStringLiteral(TARVELO_EXPORTS_HEADER));
    ASSERT_TRUE(cabecalho.open(QIODevice::ReadOnly));
    const std::set<std::string> definidos = SimbolosDefinidos(TARVELO_PLUGIN_PATH);
    std::set<std::string> declarados;
    const QRegularExpression declaracao(QStringLiteral("^void (\\w+)\\("), QRegularExpression::MultilineOption);
    for (auto it = declaracao.globalMatch(QString::fromUtf8(cabecalho.readAll())); it.hasNext();)
        declarados.insert(it.next().captured(1).toStdString());
    for (const std::string& nome : declarados)
        EXPECT_TRUE(definidos.contains(nome)) << "exports/exports.h declares " << nome << ", which the plug-in does not define";
    for (const std::string& nome : definidos)
        EXPECT_TRUE(declarados.contains(nome)) << "the plug-in exports " << nome
                                               << ", which exports/exports.h does not declare: declare it there";
    EXPECT_FALSE(declarados.empty());
}

// The host developers' page lists the banks of each family of exports.
TEST(PluginLibrary, TheHostsPageNamesEveryBankExportOfTheTableOfBanks) {
    QFile pagina(QStringLiteral(TARVELO_HOST_PAGE));
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(pagina.readAll());
    const auto listados = [&texto](const std::string& familia) {
        const QRegularExpression linha(QStringLiteral("^\\| `%1<bank>` \\(([^)]*)\\)").arg(QString::fromStdString(familia)),
                                       QRegularExpression::MultilineOption);
        std::set<std::string> exportacoes;
        for (const QString& banco : linha.match(texto).captured(1).split(QStringLiteral(", ")))
            exportacoes.insert(familia + banco.toStdString());
        return exportacoes;
    };
    std::set<std::string> listadas = listados("ex_gera_pagamento_eletronico_");
    listadas.merge(listados("ex_processar_retorno_"));
    const auto confere = [&listadas](const char* nome) {
        EXPECT_TRUE(listadas.contains(nome)) << "HOST.md's table of exports leaves out " << nome << ": add its bank there";
    };
    for (const TBank& banco : Banks) {
        confere(banco.remittanceExport);
        if (banco.reader) confere(banco.reader->exportName);
    }
}

TEST(PluginLibrary, LoadsWithItsExportsByName) {
    void* plugin = dlopen(TARVELO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    for (const char* name : {"DBSync", "LibExit"}) EXPECT_NE(dlsym(plugin, name), nullptr) << name;
    EXPECT_EQ(dlsym(plugin, "LibInit"), nullptr);  // nothing but the exports
    reinterpret_cast<void (*)()>(dlsym(plugin, "LibExit"))();
    EXPECT_EQ(dlclose(plugin), 0);
}

}  // namespace
