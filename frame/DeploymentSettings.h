#pragma once
// What a deployment sets for the library and never goes into the code: the
// database role's password, the connection of its own and the dot-matrix
// printer with its wait and the folder of its print files, and the folder of
// the reports a host without a screen previews. Read from the environment
// (TARVELO_ROLE_PASSWORD, TARVELO_SERVER_NAME, TARVELO_USER_NAME,
// TARVELO_PASSWORD, TARVELO_PRINTER, TARVELO_PRINTER_WAIT, TARVELO_PRINT_FOLDER,
// TARVELO_REPORT_FOLDER)
// or from "tarvelo.ini" beside the host program, the environment first.
// The secrets are never logged or shown.

#include <QString>
#include <chrono>

struct TDeploymentSettings {
    QString RolePassword, ServerName, UserName, Password;
    // A device file, or "lp:QUEUE" for the spooler (see platform/textprint/RawPrinter.h).
    QString Printer;
    // Seconds the printer may take no byte before the user is asked whether to wait on.
    QString PrinterWait;
    // Where print files ("Dup.txt", "Cheque.txt") are written before they go to the printer.
    QString PrintFolder;
    // Where a host without a screen keeps the reports it previews, as PDF.
    QString ReportFolder;
    static TDeploymentSettings Load();
    // PrinterWait, 5 seconds when not set; EInOutError when it is not a number of seconds.
    std::chrono::milliseconds PrinterWaitTime() const;
};
