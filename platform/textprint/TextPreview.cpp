#include "platform/textprint/TextPreview.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/Form.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

QString TextoVisualizacao(const TTrabalhoTexto& trabalho) {
    QStringList linhas;
    for (int p = 0; p < int(trabalho.paginas.size()); ++p) {
        linhas << QStringLiteral("--- Página %1 de %2 ---").arg(p + 1).arg(trabalho.paginas.size());
        linhas << trabalho.Grade(p);
    }
    return linhas.join(u'\n');
}

void MostraVisualizacaoTexto(const TTrabalhoTexto& trabalho) {
    TFormPtr<TForm> form(CreateForm<TForm>(Application().Owner()));
    form->SetCaption(QStringLiteral("Visualização da impressão"));
    auto* texto = Named(new QPlainTextEdit(form.get()), "Texto");
    texto->setReadOnly(true);
    texto->setLineWrapMode(QPlainTextEdit::NoWrap);
    texto->setFont(LibraryFont(QFont(QStringLiteral("Courier New"), 10)));  // the columns as the printer has them
    texto->setPlainText(TextoVisualizacao(trabalho));
    (new QVBoxLayout(form.get()))->addWidget(texto);
    form->resize(900, 600);
    Interaction().ShowModalForm(*form, texto->toPlainText());
}
