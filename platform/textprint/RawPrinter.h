#pragma once
// Raw output of a finished print file or job, unchanged, to a printer:
// "lp:QUEUE" hands it to the system spooler in raw mode ("lp:" the default
// queue), with the queue as an argument and never through a shell; any
// other name is a device file (or a plain file standing for one), which
// the bytes are appended to.

#include <QByteArray>
#include <QString>

// Raises EInOutError when the printer cannot take the job.
void SendRaw(const QString& impressora, const QByteArray& bytes);
