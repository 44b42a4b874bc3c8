#pragma once
// Raw output of a finished print file or job, unchanged, to a printer:
// "lp:QUEUE" hands it to the system spooler in raw mode ("lp:" the default
// queue), with the queue as an argument and never through a shell; any
// other name is a device file (or a plain file standing for one), which
// the bytes are appended to. The device is never waited on for longer than
// the wait given without taking a byte: a printer off, a port with nothing
// on it or a FIFO nobody reads is an error, not a hang.

#include <QByteArray>
#include <QString>
#include <chrono>

inline constexpr std::chrono::milliseconds EsperaImpressora{5000};

// Raises EInOutError, with its cause, when the printer cannot take the job.
void SendRaw(const QString& impressora, const QByteArray& bytes, std::chrono::milliseconds espera = EsperaImpressora);
