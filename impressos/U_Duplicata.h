#pragma once
// What both duplicata printers share: a title's duplicata moves from
// generated ('G') to printed ('I'); a title in any other state keeps it.

void MarcaDuplicataImpressa(double sequencialTituloReceber);
