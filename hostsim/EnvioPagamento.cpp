#include "hostsim/EnvioPagamento.h"

#include "platform/core/Exceptions.h"

#include <QFile>

QString HostQueryText(const QString& name) {
    QFile file(QStringLiteral(":/hostsim/queries/%1.sql").arg(name));
    if (!file.open(QIODevice::ReadOnly)) throw EInOutError(QStringLiteral("Consulta do host não encontrada: %1").arg(name));
    return QString::fromUtf8(file.readAll()).trimmed();
}

THostEnvioPagamento::THostEnvioPagamento(const QString& situacao) {
    for (auto [query, name] : {std::pair{&pagamento_, "Q_Pagamento"}, {&titulo_, "Q_Titulo"}, {&parametro_, "Q_Parametro"},
                               {&arquivo_, "Q_Arquivo"}, {&remessa_, "Q_Remessa"}, {&lote_, "Q_Lote"}})
        query->SQL.SetText(HostQueryText(QString::fromLatin1(name)));
    Envio = {&pagamento_, &titulo_, &parametro_, &arquivo_, &remessa_, &lote_, arquivo_.SQL.Text()};
    dialogo_.DefaultExt = QStringLiteral("REM");
    Senha.OpenDialog1 = &dialogo_;
    Senha.CheckCGC1 = &cgc_;
    Senha.CheckCPF1 = &cpf_;
    pagamento_.ParamByName("situacao").SetAsString(situacao);
    pagamento_.Open();
}

bool THostEnvioPagamento::Posiciona(double sequencialPagamento) {
    if (!pagamento_.Locate(QStringLiteral("SEQUENCIAL_PAGAMENTO"), {sequencialPagamento})) return false;
    titulo_.Close();
    titulo_.ParamByName("SEQUENCIAL_PAGAMENTO").SetAsFloat(sequencialPagamento);
    titulo_.Open();
    parametro_.Close();
    parametro_.ParamByName("SEQUENCIAL_CONTA_CORRENTE")
        .SetAsFloat(pagamento_.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat());
    parametro_.Open();
    return true;
}
