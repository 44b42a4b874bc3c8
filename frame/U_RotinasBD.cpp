#include "frame/U_RotinasBD.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/Exceptions.h"
#include "platform/core/NumberFormat.h"
#include "platform/db/Query.h"
#include "platform/ui/Interaction.h"

#include <QScopeGuard>

#include <map>
#include <memory>

std::unique_ptr<TQuery> NovaQuery(const QStringList& linhas) {
    auto q = std::make_unique<TQuery>(QStringLiteral("Data_Base"));
    for (const QString& l : linhas) q->SQL.Add(l);
    return q;
}

bool TravaLinha(const QString& Tabela, const QString& Chave, double Valor) {
    auto q = NovaQuery({"SELECT " + Chave + " FROM " + Tabela, " WHERE " + Chave + " = :chave FOR UPDATE"});
    q->ParamByName("chave").SetAsFloat(Valor);
    q->Open();
    return !q->IsEmpty();
}

void ExigeSessaoSemTransacao(const QString& Operacao) {
    if (!TDatabase::ByName(QStringLiteral("Data_Base")).InTransaction()) return;
    MessageDlg(Operacao + QStringLiteral(" não foi iniciada: o sistema tem uma transação aberta nesta conexão, e ela confirma "
                                         "o que grava junto com o arquivo ou a impressão, o que confirmaria também a "
                                         "transação do sistema. Nada foi alterado. Conclua a transação do sistema (COMMIT ou "
                                         "ROLLBACK) e tente novamente."),
               TMsgDlgType::mtWarning, mbOK);
    Abort();
}

QString VariantToText(const QVariant& Valor) {
    if (Valor.isNull()) return {};
    switch (Valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return FloatToStr(Valor.toDouble());
    case QMetaType::QDateTime: return DateTimeToStr(FromQDateTime(Valor.toDateTime()));
    case QMetaType::QDate: return DateToStr(FromQDate(Valor.toDate()));
    case QMetaType::Bool: return Valor.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return Valor.toString();
    }
}

bool PodeImprimir(const QString&) { return true; }

QString RazaoSocialEmpresa(double Codigo) {
    if (Codigo <= 0) return QStringLiteral("<Todas>");
    auto q = NovaQuery({"select RAZAO_SOCIAL NOME from TORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"});
    q->ParamByName("empresa").SetAsFloat(Codigo);
    q->Open();
    return MaiusculasAscii(q->FieldByName("NOME").AsString());
}

std::optional<QImage> LogotipoEmpresa() {
    try {
        auto q = NovaQuery({"SELECT LOGOTIPO FROM TORVA_FIS.EMPRESA", " WHERE CODIGO_EMPRESA = TORVA.PKG_TORVA.GET_EMPRESA"});
        q->Open();
        if (q->IsEmpty() || q->Fields(0).IsNull()) return std::nullopt;
        QImage logo;
        if (!logo.loadFromData(q->Fields(0).AsBytes())) return std::nullopt;
        return logo;
    } catch (...) {
        return std::nullopt;
    }
}

QString UsuarioBanco() {
    auto q = NovaQuery({"select user \"USER\" from dual"});
    q->Open();
    return q->FieldByName("USER").AsString();
}

QVariant BuscaValor(const QString& Tabela, const QString& Campo, const QString& Chave, const QString& Condicao,
                    const QVariant& Valor) {
    auto q = NovaQuery({"SELECT " + Campo + " FROM " + Tabela + " WHERE " + Chave + " = :1"});
    if (!Condicao.isEmpty()) q->SQL.Add("AND (" + Condicao + ")");
    q->ParamByName("1").SetAsString(VariantToText(Valor));
    q->Open();
    return q->IsEmpty() ? QVariant() : q->Fields(0).Value();
}

// One query for each setting, closed after each reading: a run that reads
// a setting for every item makes its query once.
QVariant LeConfiguracao(const QString& Coluna) {
    // Kept from reading to reading, as the run reads one for each title: saves 191 M of bench_remessa_bradesco_cnab240 n:10000's 16,287 M at 6844cf3
    static std::map<QString, std::unique_ptr<TQuery>> consultas;
    std::unique_ptr<TQuery>& q = consultas[Coluna];
    if (!q) q = NovaQuery({"SELECT " + Coluna + " FROM TORVA.CONFIG_TORVA"});
    const auto fecha = qScopeGuard([&q] { q->Close(); });
    q->Open();
    return q->IsEmpty() ? QVariant() : q->Fields(0).Value();
}

QVariant EmpresaAtual() {
    auto q = NovaQuery({"select TORVA.PKG_TORVA.Get_Empresa EMPRESA from dual"});
    q->Open();
    return int(q->FieldByName("EMPRESA").AsInteger());
}

QString DaEmpresaNaCaixa(const QString& Coluna) { return Coluna + " = :" + EmpresaNaCaixa; }

void SubstituiNoSQL(TQuery& Query, const QString& De, const QString& Para) {
    for (int i = 0; i < Query.SQL.Count(); ++i) Query.SQL.SetString(i, SubstituiTexto(Query.SQL[i], De, Para));
}

// Only a missing sequence (ORA-02289) gets the system's own message: a
// lock or a lost connection is told as the database tells it.
double ProximoSequencial(const QString& NomeSequence) {
    const QString nome = NomeSequence.trimmed();
    try {
        auto q = NovaQuery({"SELECT " + nome + ".NEXTVAL SEQUENCIAL FROM DUAL"});
        q->Open();
        return q->FieldByName("SEQUENCIAL").AsFloat();
    } catch (const EDatabaseError& e) {
        if (e.Message().contains(u"ORA-02289")) throw Exception("Sequence " + nome + " não existe!");
        throw;
    }
}

TDateTime DataServidor() {
    auto q = NovaQuery({"SELECT SYSDATE \"Data\" FROM DUAL"});
    q->Open();
    return q->FieldByName("Data").AsDateTime();
}

bool RegistroAlterado(TDataSet* Query) {
    if (!Query || !Query->Active() || Query->IsEmpty()) return false;
    const TDataSetState state = Query->State();
    for (int i = 0; i < Query->FieldCount(); ++i) {
        const TField& f = Query->Fields(i);
        if (f.DataType() == TFieldType::ftBlob) {
            if ((state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) && f.OldValue() != f.Value())
                return true;
            continue;
        }
        if (state == TDataSetState::dsEdit && VariantToText(f.Value()) != VariantToText(f.OldValue())) return true;
        if (state == TDataSetState::dsInsert && !f.IsNull()) return true;
    }
    return false;
}

void ApagaClausulaIn(int Chave) {
    auto q = NovaQuery({"DELETE TORVA.CLAUSULA_IN WHERE CHAVE = :Chave"});
    q->ParamByName("Chave").SetAsInteger(Chave);
    q->ExecSQL();
}

void GravaClausulaIn(int Chave, const QVariant& Valor) {
    QString coluna;
    switch (Valor.isNull() ? QMetaType::UnknownType : Valor.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double: coluna = QStringLiteral("NUMERO ) "); break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: coluna = QStringLiteral("DATA )"); break;
    case QMetaType::QString:
    case QMetaType::QByteArray: coluna = QStringLiteral("CARACTER ) "); break;
    default: throw Exception(QStringLiteral("Tipo de dado inválido!"));
    }
    auto q = NovaQuery({"INSERT INTO TORVA.CLAUSULA_IN ( CHAVE , ", coluna, "VALUES ( :CHAVE , :DADOS )"});
    q->ParamByName("CHAVE").SetAsInteger(Chave);
    q->ParamByName("DADOS").SetAsString(VariantToText(Valor));
    q->ExecSQL();
}

QString SubstituiTexto(const QString& Texto, const QString& De, const QString& Para) {
    if (De.isEmpty()) return Texto;
    QString r = Texto;
    return r.replace(De, Para);
}

void AlternaTrechosSQL(TQuery& Query, const QStringList& Nomes, bool Liga) {
    QString s = Query.SQL.Text();
    for (const QString& n : Nomes) {
        const QString desligadoA = "/*" + n + "(R)", desligadoB = n + "(R)*/";
        const QString ligadoA = "/*" + n + "(I)*/", ligadoB = "/*" + n + "(F)*/";
        const QString& a = Liga ? desligadoA : ligadoA;
        const QString& b = Liga ? desligadoB : ligadoB;
        const QString& c = Liga ? ligadoA : desligadoA;
        const QString& d = Liga ? ligadoB : desligadoB;
        for (qsizetype de = 0;;) {
            const qsizetype inicio = s.indexOf(a, de);
            if (inicio < 0) break;
            // Only after its opening: a longer name ending in this one
            // (PERIODO_DATA for DATA) may close a section before it.
            const qsizetype fimB = s.indexOf(b, inicio + a.size());
            if (fimB < 0) break;  // no closing marker: the text stays as it is
            const qsizetype fim = fimB + b.size();
            QString trecho = s.mid(inicio, fim - inicio);
            trecho.replace(a, c).replace(b, d);
            if (Liga) trecho.replace(QStringLiteral("::"), QStringLiteral(":"));
            else trecho.replace(QStringLiteral(":"), QStringLiteral("::"));
            s = s.left(inicio) + trecho + s.mid(fim);
            de = inicio + trecho.size();
        }
    }
    Query.SQL.SetText(s);
}

int DVCodigoBarras(const QString& CodigoBarras) {
    const QString codigo = CodigoBarras.trimmed().left(44).leftJustified(44, u'0');
    int soma = 0, peso = 2;
    for (int p = 44; p >= 1; --p) {
        if (p == 5) continue;
        const QChar c = codigo[p - 1];
        soma += (c >= u'0' && c <= u'9' ? c.unicode() - u'0' : 0) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r == 0 || r == 1 || r == 10 ? 1 : 11 - r;
}

int Modulo10(QStringView Digitos) {
    int soma = 0, peso = 2;
    for (qsizetype i = Digitos.size() - 1; i >= 0; --i) {
        const int produto = (Digitos[i].unicode() - u'0') * peso;
        soma += produto / 10 + produto % 10;
        peso = 3 - peso;
    }
    return (10 - soma % 10) % 10;
}

int Modulo11Arrecadacao(QStringView Digitos) {
    int soma = 0, peso = 2;
    for (qsizetype i = Digitos.size() - 1; i >= 0; --i) {
        soma += (Digitos[i].unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int r = soma % 11;
    return r <= 1 ? 0 : 11 - r;
}

QString LeSessaoBDE() {
    auto q = NovaQuery({"select * from torva.torva_session where name like '*BDE*%' order by n_value"});
    q->Open();
    QString texto;
    for (; !q->Eof(); q->Next())
        texto += q->FieldByName("name").AsString().remove(QStringLiteral("*BDE*")) + u'=' +
                 q->FieldByName("c_value").AsString() + u'\n';
    q->SQL.Clear();
    q->SQL.Add("delete torva.torva_session where name like '*BDE*%'");
    q->ExecSQL();
    return texto;
}
