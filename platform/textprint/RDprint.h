#pragma once
// The dot-matrix printer the layouts write to: text at a line and column
// of a page grid counted from 1, in the printer's font sets, page by page.
// Abrir starts a job, Setup asks the user for the printer, Fechar sends the
// finished job to where the printer's output goes: the printer named by the
// deployment (Epson ESC/P, raw), a preview, or a recorder in tests. A job
// whose set-up the user cancelled is dropped at Fechar.

#include "platform/textprint/RawPrinter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The font sets of a text; none is the default font.
enum TFonte : unsigned { Negrito = 1, Comp12 = 2, Comp17 = 4, Comp20 = 8 };
using TFontes = unsigned;

// The default font's pitch, in characters per inch.
enum class TTamanhoFonte { S10cpp, S12cpp, S17cpp, S20cpp };
// Lines per inch.
enum class TLinhasPorPolegada { Seis, Oito };

struct TTextoImpresso {
    int linha, coluna;
    QString texto;
    TFontes fontes;
};

struct TPaginaTexto {
    std::vector<TTextoImpresso> textos;  // in the order they were printed
};

// A finished job: its pages and the settings they print with.
struct TTrabalhoTexto {
    int linhas = 66, colunas = 80;
    TLinhasPorPolegada lpp = TLinhasPorPolegada::Seis;
    TTamanhoFonte fontePadrao = TTamanhoFonte::S10cpp;
    std::vector<TPaginaTexto> paginas;

    // A page as it looks printed: its lines, each as wide as the page (or
    // its longest text), later texts over earlier ones.
    QStringList Grade(int pagina) const;
};

// Where finished jobs go.
class TSaidaTexto {
public:
    virtual ~TSaidaTexto() = default;
    virtual void Imprime(const TTrabalhoTexto& trabalho) = 0;
    // Where the jobs go, as the print set-up names it to the user.
    virtual QString Nome() const { return QStringLiteral("a impressora matricial"); }
};

class TRDprint {
public:
    int TamanhoQteLinhas = 66;
    int TamanhoQteColunas = 80;
    TLinhasPorPolegada TamanhoQteLPP = TLinhasPorPolegada::Seis;
    TTamanhoFonte FonteTamanhoPadrao = TTamanhoFonte::S10cpp;
    // Where the jobs go; the owner sets it before the first Fechar.
    std::shared_ptr<TSaidaTexto> Saida;

    void Abrir();
    // The print set-up, naming where the job goes; false when the user
    // cancels it, and the job is then dropped.
    bool Setup();
    void Imp(int linha, int coluna, const QString& texto);
    void ImpF(int linha, int coluna, const QString& texto, TFontes fontes);
    void Novapagina();
    // Ends the job and sends it, unless its set-up was cancelled.
    void Fechar();

    bool Aberto() const { return aberto_; }

private:
    TTrabalhoTexto trabalho_;
    bool aberto_ = false;
    bool cancelado_ = false;
};

// Keeps every job it is given, for tests.
class TImpressoraGravadora : public TSaidaTexto {
public:
    std::vector<TTrabalhoTexto> Trabalhos;
    void Imprime(const TTrabalhoTexto& trabalho) override { Trabalhos.push_back(trabalho); }
};

// Shows the pages as they will print, on the interaction service.
class TVisualizacaoTexto : public TSaidaTexto {
public:
    void Imprime(const TTrabalhoTexto& trabalho) override;
    QString Nome() const override { return QStringLiteral("a visualização na tela"); }
};

// Renders the job as Epson ESC/P and sends it raw to a printer (see RawPrinter.h).
class TImpressoraMatricial : public TSaidaTexto {
public:
    explicit TImpressoraMatricial(QString impressora, std::chrono::milliseconds espera = EsperaImpressora)
        : impressora_(std::move(impressora)), espera_(espera) {}
    void Imprime(const TTrabalhoTexto& trabalho) override;
    QString Nome() const override;

private:
    QString impressora_;
    std::chrono::milliseconds espera_;
};
