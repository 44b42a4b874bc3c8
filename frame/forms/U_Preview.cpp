#include "frame/forms/U_Preview.h"

#include "platform/report/QuickRep.h"
#include "platform/ui/Guard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The zoom list's items, in its order, and what each sets.
struct TZoomItem {
    const char* caption;
    TZoomSetting setting;
    int percentage;
};

constexpr TZoomItem ZoomItems[] = {
    {"Largura da Página", TZoomSetting::zsPageWidth, 0},
    {"Página Inteira", TZoomSetting::zsWholePage, 0},
    {"Tamanho Normal", TZoomSetting::zsPercentage, 100},
    {"10%", TZoomSetting::zsPercentage, 10},
    {"25%", TZoomSetting::zsPercentage, 25},
    {"50%", TZoomSetting::zsPercentage, 50},
    {"75%", TZoomSetting::zsPercentage, 75},
    {"100%", TZoomSetting::zsPercentage, 100},
    {"150%", TZoomSetting::zsPercentage, 150},
};

TSpeedButton* Botao(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* b = Named(new TSpeedButton(parent), name);
    b->SetCaption(QString::fromUtf8(caption));
    b->SetHint(QString::fromUtf8(hint));
    return b;
}

}  // namespace

TF_Preview::TF_Preview(QWidget* owner) : TForm(owner) {
    SetCaption(QStringLiteral("Visualização"));
    Maximize(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = Named(new TToolBar(this, QSize(70, 26)), "ToolBar1");
    B_Imprime = ToolBar1->Add(Botao(ToolBar1, "B_Imprime", "&Imprime", "Imprimir o relatório"));
    ToolBar1->AddWidget(Named(new TBevel(ToolBar1), "ToolButton7"));
    B_Sair = ToolBar1->Add(Botao(ToolBar1, "B_Sair", "&Sair", "Fechar a janela"));
    Panel4 = Named(new TPanel(ToolBar1), "Panel4");
    auto* panel4 = new QHBoxLayout(Panel4);
    panel4->setContentsMargins(0, 0, 0, 0);
    Panel2 = Named(new TPanel(Panel4), "Panel2");
    auto* panel2 = new QHBoxLayout(Panel2);
    panel2->setContentsMargins(0, 0, 0, 0);
    SpeedButton3 = Botao(Panel2, "SpeedButton3", "|<", "Primeira página");
    SpeedButton4 = Botao(Panel2, "SpeedButton4", "<", "Página anterior");
    Label2 = Named(new TLabel(Panel2), "Label2");
    Label2->SetCaption(QStringLiteral("Paginação"));
    NumEdit1 = Named(new TNumEdit(Panel2), "NumEdit1");
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->SetAlignment(Qt::AlignHCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    NumEdit1->SetValue(1);
    NumEdit1->setFixedWidth(60);
    SpeedButton5 = Botao(Panel2, "SpeedButton5", ">", "Próxima página");
    SpeedButton6 = Botao(Panel2, "SpeedButton6", ">|", "Última página");
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton3, SpeedButton4, Label2, NumEdit1, SpeedButton5, SpeedButton6})
        panel2->addWidget(w);
    Panel3 = Named(new TPanel(Panel4), "Panel3");
    auto* panel3 = new QHBoxLayout(Panel3);
    panel3->setContentsMargins(0, 0, 0, 0);
    Label3 = Named(new TLabel(Panel3), "Label3");
    Label3->SetCaption(QStringLiteral("Zoom"));
    QuorvelComboBox1 = Named(new QComboBox(Panel3), "QuorvelComboBox1");
    QuorvelComboBox1->setToolTip(QStringLiteral("Zoom"));
    for (const auto& item : ZoomItems) QuorvelComboBox1->addItem(QString::fromUtf8(item.caption));
    panel3->addWidget(Label3);
    panel3->addWidget(QuorvelComboBox1);
    panel4->addWidget(Panel2);
    panel4->addWidget(Panel3);
    ToolBar1->AddWidget(Panel4);
    layout->addWidget(ToolBar1);

    ppViewer1 = Named(new TReportViewer(this), "ppViewer1");
    ppViewer1->SetDeadSpace(30);
    ppViewer1->SetPageColor(palette().color(QPalette::Window));
    ppViewer1->SetZoomSetting(TZoomSetting::zsPageWidth);
    layout->addWidget(ppViewer1, 1);

    Panel1 = Named(new TPanel(this), "Panel1");
    auto* panel1 = new QHBoxLayout(Panel1);
    L_Status = Named(new TLabel(Panel1), "L_Status");
    L_Status->SetCaption(QStringLiteral("..."));
    panel1->addWidget(L_Status);
    layout->addWidget(Panel1);

    PopupMenu1 = Named(new TPopupMenu(this), "PopupMenu1");
    Imprime1 = PopupMenu1->Add("Imprime1", QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    Irparapgina1 = PopupMenu1->Add("Irparapgina1", QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->Add("Zoom1", QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N3"));
    Sair1 = PopupMenu1->Add("Sair1", QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape));

    B_Imprime->OnClick = [this](QObject*) { ppViewer1->Print(); };
    Imprime1->OnClick = [this](QObject*) { B_Imprime->Click(); };
    B_Sair->OnClick = [this](QObject*) { Close(); };
    Sair1->OnClick = [this](QObject*) { B_Sair->Click(); };
    Irparapgina1->OnClick = [this](QObject*) { NumEdit1->setFocus(); };
    Zoom1->OnClick = [this](QObject*) { QuorvelComboBox1->setFocus(); };
    SpeedButton3->OnClick = [this](QObject*) { ppViewer1->FirstPage(); };
    SpeedButton4->OnClick = [this](QObject*) { ppViewer1->PriorPage(); };
    SpeedButton5->OnClick = [this](QObject*) { ppViewer1->NextPage(); };
    SpeedButton6->OnClick = [this](QObject*) { ppViewer1->LastPage(); };
    ppViewer1->OnPageChange = [this](QObject* s) { ppViewer1PageChange(s); };
    ppViewer1->OnStatusChange = [this](QObject* s) { ppViewer1StatusChange(s); };
    NumEdit1->OnEnter = [this](QObject* s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](QObject* s) { NumEdit1Exit(s); };
    NumEdit1->installEventFilter(this);
    connect(QuorvelComboBox1, &QComboBox::activated, this, [this] { Guarded([this] { QuorvelComboBox1Change(QuorvelComboBox1); }); });
    OnShow = [this] { FormShow(); };
}

void TF_Preview::Execute(TQuickRep& Report) {
    if (ReportPreviewerReplaced()) return Report.Preview();
    report_ = &Report;
    ShowModal();
}

void TF_Preview::FormShow() {
    Executed = false;
    const QSignalBlocker quiet(QuorvelComboBox1);
    QuorvelComboBox1->setCurrentIndex(0);
    // The page box takes the focus first: entering it lays the report out.
    NumEdit1->setFocus();
    if (!NumEdit1->hasFocus()) NumEdit1Enter(NumEdit1);
}

void TF_Preview::NumEdit1Enter(QObject*) {
    if (Executed || !report_) return;
    report_->Prepare();
    ppViewer1->SetReport(report_);
    Executed = true;
}

void TF_Preview::NumEdit1Exit(QObject*) { ppViewer1->GotoPage(int(NumEdit1->Value())); }

void TF_Preview::ppViewer1PageChange(QObject*) { NumEdit1->SetValue(ppViewer1->AbsolutePageNo()); }

void TF_Preview::ppViewer1StatusChange(QObject*) { L_Status->SetCaption(ppViewer1->Status()); }

void TF_Preview::QuorvelComboBox1Change(QObject*) {
    const TZoomItem& item = ZoomItems[std::clamp(QuorvelComboBox1->currentIndex(), 0, int(std::size(ZoomItems)) - 1)];
    if (item.setting == TZoomSetting::zsPercentage) ppViewer1->SetZoomPercentage(item.percentage);
    else ppViewer1->SetZoomSetting(item.setting);
    NumEdit1->setFocus();
}

void TF_Preview::NumEdit1KeyDown(QObject* Sender, int Key, Qt::KeyboardModifiers Shift) {
    QScrollBar* v = ppViewer1->verticalScrollBar();
    QScrollBar* h = ppViewer1->horizontalScrollBar();
    const int step = v->singleStep();
    const bool ctrlAlone = Shift == Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: NumEdit1Exit(Sender); break;
    case Qt::Key_PageUp:
        if (v->value() == v->minimum()) {
            const int before = ppViewer1->AbsolutePageNo();
            ppViewer1->PriorPage();
            if (ppViewer1->AbsolutePageNo() != before) v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - 10 * step);
        }
        break;
    case Qt::Key_PageDown:
        if (v->value() == v->maximum()) {
            const int before = ppViewer1->AbsolutePageNo();
            ppViewer1->NextPage();
            if (ppViewer1->AbsolutePageNo() != before) v->setValue(v->minimum());
        } else {
            v->setValue(v->value() + 10 * step);
        }
        break;
    case Qt::Key_End:
        if (ctrlAlone) ppViewer1->LastPage();
        else v->setValue(v->maximum());
        break;
    case Qt::Key_Home:
        if (ctrlAlone) ppViewer1->FirstPage();
        else v->setValue(v->minimum());
        break;
    case Qt::Key_Left: h->setValue(h->value() - h->singleStep()); break;
    case Qt::Key_Right: h->setValue(h->value() + h->singleStep()); break;
    case Qt::Key_Up: v->setValue(v->value() - step); break;
    case Qt::Key_Down: v->setValue(v->value() + step); break;
    default: break;
    }
}

// The page box's key-down handler sees each key before the box does.
bool TF_Preview::eventFilter(QObject* watched, QEvent* e) {
    if (watched == NumEdit1 && e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        Guarded([&] { NumEdit1KeyDown(NumEdit1, key->key(), key->modifiers()); });
    }
    return TForm::eventFilter(watched, e);
}
