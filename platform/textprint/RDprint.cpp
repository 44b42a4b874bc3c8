#include "platform/textprint/RDprint.h"

#include "platform/core/Exceptions.h"
#include "platform/textprint/EscP.h"
#include "platform/textprint/TextPreview.h"
#include "platform/ui/Interaction.h"

#include <algorithm>

QStringList TTrabalhoTexto::Grade(int pagina) const {
    const TPaginaTexto& p = paginas.at(size_t(pagina));
    int largura = colunas;
    for (const TTextoImpresso& t : p.textos) largura = std::max(largura, t.coluna - 1 + int(t.texto.size()));
    QStringList grade(linhas, QString(largura, u' '));
    for (const TTextoImpresso& t : p.textos) grade[t.linha - 1].replace(t.coluna - 1, t.texto.size(), t.texto);
    return grade;
}

void TRDprint::Abrir() {
    trabalho_ = {};
    trabalho_.paginas.emplace_back();
    aberto_ = true;
    cancelado_ = false;
}

bool TRDprint::Setup() {
    cancelado_ = !Interaction().PrintSetup(Saida ? Saida->Nome() : QStringLiteral("nenhuma definida"));
    return !cancelado_;
}

void TRDprint::Imp(int linha, int coluna, const QString& texto) { ImpF(linha, coluna, texto, 0); }

void TRDprint::ImpF(int linha, int coluna, const QString& texto, TFontes fontes) {
    if (!aberto_) throw EInOutError(QStringLiteral("A impressão não foi aberta: chame Abrir antes de imprimir."));
    if (linha < 1 || linha > TamanhoQteLinhas || coluna < 1)
        throw EInOutError(QStringLiteral("Posição de impressão fora da página: linha %1, coluna %2 de uma página de %3 linhas.")
                              .arg(linha)
                              .arg(coluna)
                              .arg(TamanhoQteLinhas));
    trabalho_.paginas.back().textos.push_back({linha, coluna, texto, fontes});
}

void TRDprint::Novapagina() {
    if (aberto_) trabalho_.paginas.emplace_back();
}

void TRDprint::Fechar() {
    if (!aberto_) return;
    aberto_ = false;
    if (cancelado_) return;
    trabalho_.linhas = TamanhoQteLinhas;
    trabalho_.colunas = TamanhoQteColunas;
    trabalho_.lpp = TamanhoQteLPP;
    trabalho_.fontePadrao = FonteTamanhoPadrao;
    if (!Saida) throw EInOutError(QStringLiteral("A impressora matricial não tem saída definida."));
    Saida->Imprime(trabalho_);
}

void TVisualizacaoTexto::Imprime(const TTrabalhoTexto& trabalho) { MostraVisualizacaoTexto(trabalho); }

void TImpressoraMatricial::Imprime(const TTrabalhoTexto& trabalho) { SendRaw(impressora_, RenderEscP(trabalho), espera_); }

QString TImpressoraMatricial::Nome() const {
    if (impressora_.trimmed().isEmpty()) return QStringLiteral("nenhuma: informe-a em TARVELO_PRINTER ou em tarvelo.ini");
    if (impressora_ == u"lp:") return QStringLiteral("a fila padrão do sistema");
    if (impressora_.startsWith(QStringLiteral("lp:"))) return QStringLiteral("a fila %1 do sistema").arg(impressora_.mid(3));
    return impressora_;
}
