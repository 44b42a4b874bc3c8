#include "hostsim/HostStatements.h"

#include <atomic>

namespace {

// Each its own name, so that one made while another lives finds its own.
QString NewName() {
    static std::atomic<int> made{0};
    return QStringLiteral("Host_Statements_%1").arg(++made);
}

}  // namespace

THostStatements::THostStatements(const TarveloHostConnection& connection) : connection_(connection), database_(NewName()) {
    database_.AdoptHandle(&connection_);
}

void THostStatements::Exec(const QString& sql) { THostQuery(*this, sql).ExecSQL(); }
