#pragma once
// Routines that turn database text into the fixed-width, plain-character
// text of bank files and dot-matrix layouts. None of them cuts a text that
// is longer than wanted: the file check rejects the line instead.

#include "platform/core/DateTime.h"

#include <QString>
#include <cstdint>

struct TDataHoraDecomposta {
    std::uint16_t Ano;
    std::uint16_t Mes;
    std::uint16_t Dia;
    std::uint16_t Hora;
    std::uint16_t Minuto;
    std::uint16_t Segundo;
    std::uint16_t Milissegundo;
};

QString SoNumeros(const QString& Texto);
QString AlinhaDireita(const QString& Texto, std::int32_t Largura);
QString TiraBrancos(const QString& Texto);
QString TiraBrancosEsquerda(const QString& Texto);
QString TiraBrancosDireita(const QString& Texto);
QString ReplicaCaractere(QChar Caractere, std::int32_t Quantidade);
QString Brancos(std::int32_t Quantidade);
QString MesExtenso(std::uint8_t Mes);  // 1 to 12
TDataHoraDecomposta DecompoeDataHora(TDateTime DataHora);
// Upper case of the letters a to z only; accented letters keep their case.
QString MaiusculasAscii(QString Texto);
// Same length as the text (one blank for the empty text); case is kept.
QString RemoveAcentos(const QString& Texto);
QString CompletaZeros15(const QString& Texto);
QString CompletaZeros8(const QString& Texto);
QString TrocaCaractere(const QString& Texto, QChar De, QChar Para);
