#pragma once
// The cheque's face and back on the dot-matrix printer, placed by the
// bank's geometry so one layout prints every bank's continuous forms; the
// k-th cheque across the sheet is shifted by k widths.

#include "platform/core/DateTime.h"

#include <QString>
#include <QStringList>

class TDataSet;
class TRDprint;

// Where a field of the face starts, on the first cheque across.
struct TPosicaoCheque {
    int linha = 0, coluna = 0;
};

// One row of TORVA_FIN.BANCO's cheque columns.
struct TGeometriaCheque {
    int largura = 0, quantidadeCheques = 1, quantidadeLinhas = 0;
    bool oitavos = false;
    TPosicaoCheque valor, extenso1, extenso2, nominal, data, ano;

    static TGeometriaCheque DaLinha(TDataSet& banco);
};

struct TLinhasExtenso {
    QString linha1, linha2;
};

// The amount in words cut into the face's two lines at fixed positions,
// inside a word too, each filled with "*" and closed with ")". With
// comValor the first line starts with the amount in figures.
TLinhasExtenso LinhasExtenso(const QString& valor, const QString& palavras, bool comValor);

struct TFaceCheque {
    double valor = 0;
    QString palavras;  // the amount in words, as the component gives it
    bool comValor = false;
    QString nominal, cidade;
    TDateTime data = 0;
};

// The page size and line spacing of the bank's sheet of cheques.
void PreparaFolha(TRDprint& impressora, const TGeometriaCheque& g, bool linhasPorPolegada);
void ImprimeFace(TRDprint& impressora, const TGeometriaCheque& g, int posicao, const TFaceCheque& face);

struct TTituloVerso {
    QString numeroTitulo, numeroTituloBanco, codigoEspecie;
};

// What the back says a cheque pays: each title's species and bank number
// (its own number when the bank gave none), separated by ", ".
QString TextoVerso(const QList<TTituloVerso>& titulos);
void ImprimeVerso(TRDprint& impressora, const TGeometriaCheque& g, int posicao, const QString& texto);
