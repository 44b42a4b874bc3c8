#include "frame/U_Erro.h"

#include "frame/U_ProcessarContabilizacaoInconsistencia.h"
#include "frame/U_RotinasBD.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"

#include <QStyle>

TF_Erro* F_Erro = nullptr;

namespace {

void Executa(const QString& bloco) { NovaQuery({bloco})->ExecSQL(); }

}  // namespace

TF_Erro::TF_Erro(QWidget* owner) : TForm(owner) {
    SetCaption(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);

    Image1 = Named(new QLabel(this), "Image1");
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setFrameShape(QFrame::Box);
    Image2 = Named(new QLabel(this), "Image2");
    Image2->setGeometry(20, 24, 53, 57);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

    Memo1 = Named(new TMemo(this), "Memo1");
    Memo1->setGeometry(90, 24, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    Memo1->setPalette(navy);

    SpeedButton1 = Named(new TSpeedButton(this), "SpeedButton1");
    SpeedButton1->SetCaption(QStringLiteral("&OK"));
    SpeedButton1->setGeometry(380, 160, 75, 26);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont bold = SpeedButton1->font();
    bold.setBold(true);
    SpeedButton1->setFont(bold);
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };

    PopupMenu1 = Named(new TPopupMenu(this), "PopupMenu1");
    Copiarinformaestcnicas1 = PopupMenu1->Add("Copiarinformaestcnicas1", QStringLiteral("Copiar informações técnicas"), {});
    Copiarinformaestcnicas1->OnClick = [this](QObject* s) { Copiarinformaestcnicas1Click(s); };
    Fechar1 = PopupMenu1->Add("Fechar1", QStringLiteral("Fechar"), QKeySequence(Qt::Key_Return));
    Fechar1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->exec(Memo1->mapToGlobal(at));
    });
}

void TF_Erro::Translate(QObject*, const std::exception& E) {
    const QString mensagem = ExceptionMessage(E);
    if (mensagem.contains(QStringLiteral("CTB_ONLINE"))) return ListaInconsistencias();
    sMensagemTecnica = mensagem;
    {
        TQuery q(QStringLiteral("Data_Base"));
        q.SQL.Add("select TORVA.pkg_erro.mensagem_erro(:1) mensagem from dual");
        q.ParamByName("1").SetAsString(mensagem);
        q.Open();
        Memo1->SetText(q.FieldByName("mensagem").AsString());
    }
    Interaction().ShowModalForm(*this, Memo1->Text());
}

void TF_Erro::ListaInconsistencias() {
    Executa(QStringLiteral("BEGIN") + "  TORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;" + "END;");
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    // Released and cleared also when showing the list fails.
    auto limpa = [] {
        if (F_ProcessarContabilizacaoInconsistencia) F_ProcessarContabilizacaoInconsistencia->Release();
        Executa(QStringLiteral("BEGIN") + "  TORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;" +
                "  DELETE TORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;" + "END;");
    };
    try {
        F_ProcessarContabilizacaoInconsistencia = CreateForm<TF_ProcessarContabilizacaoInconsistencia>();
        auto& lista = *F_ProcessarContabilizacaoInconsistencia;
        lista.Q_Inconsistencia->Close();
        lista.Q_Inconsistencia->Open();
        if (!lista.Q_Inconsistencia->IsEmpty()) Interaction().ShowModalForm(lista, lista.Caption());
    } catch (...) {
        limpa();
        throw;
    }
    limpa();
}

void TF_Erro::SpeedButton1Click(QObject*) { SetModalResult(mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click(QObject*) {
    const QStringList linhas{"****** Mensagem Exibida ******", Memo1->Text(), "", "****** Mensagem Técnica ******",
                             sMensagemTecnica};
    Interaction().SetClipboardText(linhas.join(u'\n') + u'\n');
}
