#pragma once
// The preview of a text job: its pages as the printer's grid shows them,
// one under the other, in a fixed-pitch font.

#include "platform/textprint/RDprint.h"

// The pages' grids with a title line before each page.
QString TextoVisualizacao(const TTrabalhoTexto& trabalho);
void MostraVisualizacaoTexto(const TTrabalhoTexto& trabalho);
