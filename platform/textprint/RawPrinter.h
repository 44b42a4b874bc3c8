#pragma once
// Raw output of a finished print file or job, unchanged, to a printer:
// "lp:QUEUE" hands it to the system spooler in raw mode ("lp:" the default
// queue), with the queue as an argument and never through a shell; any
// other name is a device file (or a plain file standing for one), which
// the bytes are appended to. A device that takes no byte for the wait given
// has the user asked whether to try again: on yes the job goes on from the
// byte where it stopped, on no it is an error. A printer off, a port with
// nothing on it or a FIFO nobody reads is an error at once, not a hang.

#include <QByteArray>
#include <QString>
#include <chrono>

inline constexpr std::chrono::milliseconds EsperaImpressora{5000};

// Raises EInOutError, with its cause, when the printer cannot take the job.
void SendRaw(const QString& impressora, const QByteArray& bytes, std::chrono::milliseconds espera = EsperaImpressora);
