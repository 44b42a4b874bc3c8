#include "hostsim/DemoData.h"
#include "support/HostDb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

QWidget* ChequeForm() {
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == u"F_Impressao_Cheque_Morvent") return w;
    return nullptr;
}

// Only the flag's lowest byte asks for a modal form: shown and freed once
// closed. Otherwise the form stays open when the call returns.
TEST_F(HostDbTest, TheChequeFormIsModalByTheFlagsLowestByteOnly) {
    // The plug-in reads the machine's clock, which the host's server time
    // must agree with.
    SetClock({});
    QTemporaryDir pasta;
    FillDemoData(*host, pasta.path());
    void* plugin = dlopen(TARVELO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(void*, void*, void*)>(dlsym(plugin, "DBSync"));
    auto open = reinterpret_cast<void (*)(void*, std::uintptr_t)>(dlsym(plugin, "ex_impressao_cheque_morvent"));
    ASSERT_NE(open, nullptr);
    TarveloHostConnection connection = host->Connection();
    dbSync(nullptr, &connection, nullptr);

    open(nullptr, 0x100);
    QPointer<QWidget> modeless = ChequeForm();  // the plug-in's own form
    ASSERT_NE(modeless, nullptr);
    EXPECT_TRUE(modeless->isVisible());
    EXPECT_FALSE(modeless->isModal());
    modeless->hide();
    const QString tables = Scalar("SELECT COUNT(*) FROM sqlite_temp_master");

    bool wasModal = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* form = QApplication::activeModalWidget();
        if (!form || form->objectName() != u"F_Impressao_Cheque_Morvent") return;
        wasModal = true;
        form->findChild<QAbstractButton*>(QStringLiteral("B_Sair"))->click();
    });
    closer.start(10);
    open(nullptr, 0x201);
    EXPECT_TRUE(wasModal);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ChequeForm(), modeless.data());  // the modal one freed, its work table dropped
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM sqlite_temp_master"), tables);
    delete modeless.data();  // its code goes with the plug-in
    reinterpret_cast<void (*)()>(dlsym(plugin, "LibExit"))();
    EXPECT_EQ(dlclose(plugin), 0);
    // Nothing of the plug-in's code stays among the application's event
    // filters: a new window's events pass through them.
    QWidget janela;
    QWidget filho(&janela);
    EXPECT_EQ(filho.parentWidget(), &janela);
}

}  // namespace
