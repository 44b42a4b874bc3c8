#include "hostsim/RespostaBanco.h"

#include "platform/core/NumberFormat.h"

#include <QDate>
#include <algorithm>

void Substitui(QString& linha, TColunas colunas, const QString& texto) {
    if (colunas.De <= 0) return;
    const int largura = colunas.Ate - colunas.De + 1;
    linha.replace(colunas.De - 1, largura, texto.leftJustified(largura, u' ', true));
}

QString Zeros(TColunas colunas) { return QString(colunas.Ate - colunas.De + 1, u'0'); }

bool SoDigitos(const QString& texto) {
    return !texto.isEmpty() && AllDigits(texto);
}

std::optional<TDateTime> DataDoArquivo(const QString& texto, const QString& formato) {
    if (texto.size() != formato.size() || !SoDigitos(texto)) return std::nullopt;
    const auto parte = [&](const char* p) { return texto.mid(formato.indexOf(QLatin1String(p)), int(qstrlen(p))).toInt(); };
    const int ano = formato.contains(u"yyyy") ? parte("yyyy") : 2000 + parte("yy");
    const QDate data(ano, parte("mm"), parte("dd"));
    if (!data.isValid()) return std::nullopt;
    return FromQDate(data);
}

TJulgamento JulgaPagamento(const TPagamento& p, TDateTime processamento, TResposta resposta) {
    if (p.doc) return {TDesfecho::Recusado, QStringLiteral("AD")};
    if (!p.recusaDoLeiaute.isEmpty()) return {TDesfecho::Recusado, p.recusaDoLeiaute};
    if (p.valorZero) return {TDesfecho::Recusado, QStringLiteral("AR")};
    if (!p.data || *p.data < DateOf(processamento)) return {TDesfecho::Recusado, QStringLiteral("AP")};
    if (resposta == TResposta::Agendamento || *p.data > DateOf(processamento)) return {TDesfecho::Agendado};
    return {TDesfecho::Pago};
}
