#pragma once
// A dataset holds every row of its result in a client buffer: the current
// value of each field, the fetched value of a changed row and a status per
// row, so that cached changes can be applied, kept or thrown away. A row's
// values are kept packed in one piece; the row being edited is unpacked
// until it is posted.

#include "platform/db/Driver.h"
#include "platform/db/Params.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>
#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class TDataSet;

// One value of a row; texts and blobs point into the dataset's buffer.
using TDataCell = TDbValue;
// A value as AsFloat reads it, whatever its field: null is 0, a text is read as a number.
double FloatOfCell(const TDataCell& c);

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert, dsCalcFields };
enum class TUpdateStatus : quint8 { usUnmodified, usModified, usInserted, usDeleted };
enum class TUpdateKind { ukModify, ukInsert, ukDelete };

struct TLocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// What an amount field may hold, declared with the field: never below
// zero, no more whole digits than its column has beside its decimals, and
// its column's decimals (two when the column declares none), to which a
// typed value is rounded; zero too, unless it is no amount there.
enum class TAmount { None, MayBeZero, NotZero };

// A field its owner declares before opening, as persistent fields were:
// its type and size win over what the database says, and its display
// format holds at every opening and refresh.
struct TFieldDef {
    QString name;
    TFieldType dataType = TFieldType::ftString;
    int size = 0;
    bool calculated = false;
    QString displayFormat{};  // initialised, so that a definition may leave it out unwarned
    // A number column's digits and decimals as its type declares them; a
    // definition that leaves them out keeps the column's.
    int precision = 0, scale = -1;
    TAmount amount = TAmount::None;
};


class TField {
public:
    TField(TDataSet& dataset, int index, TFieldDef def)
        : DisplayFormat(def.displayFormat), Amount(def.amount), dataset_(&dataset), index_(index), def_(std::move(def)) {}

    const QString& FieldName() const { return def_.name; }
    TFieldType DataType() const { return def_.dataType; }
    int Size() const { return def_.size; }
    int Index() const { return index_; }
    bool Calculated() const { return def_.calculated; }
    TDataSet& DataSet() const { return *dataset_; }

    // What grids and reports show.
    QString DisplayLabel;
    QString DisplayFormat;
    bool Visible = true;
    // Its definition's, kept while the dataset opens again on the same columns.
    TAmount Amount;
    // The column's decimals; -1 when it declares none.
    int Scale() const { return def_.scale; }
    // The decimals an amount keeps: its column's, two when it declares none.
    int AmountDecimals() const { return def_.scale >= 0 ? def_.scale : 2; }
    // Why the field's value is no amount it may hold; empty when it is one
    // or the field holds no amount.
    QString AmountRefusal() const;

    bool IsNull() const;
    // Null reads as the empty text, 0 or false.
    QString AsString() const;
    qint64 AsInteger() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    QByteArray AsBytes() const;
    QVariant Value() const;  // dates as QDateTime, null as an invalid variant
    QVariant OldValue() const;
    QString DisplayText() const;

    // The dataset must be in edit or insert (or computing its calculated
    // fields). Text into a number or date field is parsed (EConvertError);
    // text longer than the field's size is cut to it.
    void SetAsString(QStringView v);
    void SetAsString(const QString& v) { SetAsString(QStringView(v)); }
    // What a clerk typed into a box: into a number field a number as the
    // forms show it (NumberAsShown), an amount rounded to its decimals;
    // any other text is refused (EConvertError) saying how to type it.
    // Other fields take it as SetAsString does.
    void SetAsTyped(QStringView v);
    void SetAsInteger(qint64 v);
    void SetAsFloat(double v);
    void SetAsDateTime(TDateTime v);
    void SetAsBoolean(bool v);
    void SetAsBytes(const QByteArray& v);
    void SetValue(const QVariant& v);
    void Clear();

private:
    friend class TDataSet;
    TDataCell Cell() const;
    // The cell read through this field's type.
    QString StringOf(const TDataCell& c) const;
    qint64 IntegerOf(const TDataCell& c) const;
    TDateTime DateTimeOf(const TDataCell& c) const;
    bool BooleanOf(const TDataCell& c) const;
    QVariant ValueOf(const TDataCell& c) const;
    void Store(const TDataCell& c);

    TDataSet* dataset_;
    int index_;
    TFieldDef def_;
    bool typeFromRows_ = false;  // the type the first rows gave, found again at each opening
};

// Field positions by name, without regard to case. Code reads the same
// columns of row after row by the same names: the names asked last are
// known again by their bytes, without being put in upper case and hashed.
// Asked names are kept: saves 1,462 M of bench_lookup n:10000's 2,613 M at 3ea9774
class TFieldIndex {
public:
    void Insert(QAnyStringView name, int index);
    int Find(QAnyStringView name) const;  // -1 when there is none

private:
    struct Hash {
        size_t operator()(const QString& s) const { return qHash(s); }
    };
    std::unordered_map<QString, int, Hash> byUpperName_;
    struct TAsked {
        int encoding = 0;  // none yet; then 1 for UTF-8, 2 for Latin-1, 3 for UTF-16
        QByteArray bytes;
        int index = -1;
    };
    mutable std::array<TAsked, 8> asked_;
    mutable size_t nextAsked_ = 0;
};

// A statement's columns as fields read them: each column's name and
// declared type, the field the declared type gives (names made unique) and
// the fields' positions by name. Kept with the prepared statement, so a new
// query of the same text makes its fields without reading the columns again.
struct TColumnLayout {
    QByteArray shape;  // each column's name and declared type, NUL after each
    std::vector<TFieldDef> defs;
    TFieldIndex index;
};

// A field found by its name once for each set of fields its dataset opens
// with, for code that reads the same columns of every row.
class TFieldRef {
public:
    explicit TFieldRef(QString name) : name_(std::move(name)) {}
    TField& In(TDataSet& dataset) const;
    const QString& Name() const { return name_; }

private:
    TField& Find(TDataSet& dataset) const;
    QString name_;
    mutable quint64 fields_ = 0;
    mutable TField* field_ = nullptr;
};

using TBookmark = qint64;
using TDataSetEvent = std::function<void(TDataSet&)>;

// What controls bound to a dataset hear: its rows changed wholesale, the
// current row moved, or the current row's values changed.
enum class TDataEvent { Reset, Scroll, RowChanged };

class TDataSet;

// A control's binding to a dataset: the control hears the dataset's events
// until one of the two goes. A dataset freed first lets go of its links, so
// a form may free its controls and its queries in any order.
class TDataLink {
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    ~TDataLink() { Bind(nullptr, {}); }
    void Bind(TDataSet* dataSet, std::function<void(TDataEvent)> heard);
    TDataSet* DataSet() const { return dataSet_; }
    TDataSet* ActiveDataSet() const;  // nullptr unless bound and open

private:
    friend class TDataSet;
    TDataSet* dataSet_ = nullptr;
    int id_ = 0;
};

class TDataSet {
public:
    // What a dataset that goes leaves for the next one of its statement:
    // its fields, as made of the statement's columns, and its rows' memory.
    class TRemains;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    QString Name;

    TDataSetEvent BeforeOpen, AfterOpen, AfterInsert, BeforePost, AfterPost, BeforeDelete, AfterDelete, AfterScroll,
        OnCalcFields;

    void Open();
    void Close();
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    TDataSetState State() const { return state_; }

    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecordCount() const { return visibleCount_; }
    bool IsEmpty() const { return visibleCount_ == 0; }
    int RecNo() const;  // from 1; 0 when empty
    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    void GotoBookmark(TBookmark bookmark);
    // keyFields separated by ";", one value each.
    bool Locate(const QString& keyFields, const QVariantList& values, TLocateOptions options = {});

    std::vector<TFieldDef> FieldDefs;
    int FieldCount() const { return int(fields_.size()); }
    TField& Fields(int i) { return fields_.at(size_t(i)); }
    TField* FindField(QAnyStringView name) {
        const int index = fieldIndex_ ? fieldIndex_->Find(name) : -1;
        return index < 0 ? nullptr : &fields_[size_t(index)];
    }
    TField& FieldByName(QAnyStringView name);
    // Names the set of fields: a new number whenever they are made again,
    // never the same for two sets of any dataset; 0 before the first.
    quint64 FieldsId() const { return fieldsId_; }

    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    bool CachedUpdates = false;
    // Changes posted and not yet committed; a row being inserted counts once posted.
    bool UpdatesPending() const;
    TUpdateStatus UpdateStatus() const;
    void ApplyUpdates();
    void CommitUpdates();
    void CancelUpdates();
    // The current row takes the values of Source's current row, field by
    // field in their order, as if fetched so: nothing is posted, no handler
    // runs and nothing is pending. Only a row without changes is refreshed.
    void RefreshRecord(TDataSet& Source);

    void SetRecNo(int recNo);

    // Bound controls; while controls are disabled they hear nothing, and a
    // reset when they are enabled again.
    int AddObserver(std::function<void(TDataEvent)> observer) { return AddObserver(std::move(observer), nullptr); }
    void RemoveObserver(int id);
    // While observers hear of a stored value: the field it went into.
    const TField* ChangedField() const { return changedField_ < 0 ? nullptr : &fields_[size_t(changedField_)]; }
    void DisableControls() { ++controlsDisabled_; }
    void EnableControls();

    // Runs f with the row of that number (from 1) current, without moving
    // the cursor for anyone else: how a grid reads the rows it paints.
    template <typename F>
    decltype(auto) PeekRow(int recNo, F&& f) {
        struct Restore {
            TDataSet& d;
            int saved;
            ~Restore() { d.current_ = saved; }
        } restore{*this, current_};
        current_ = VisibleRows().at(size_t(recNo - 1));
        return f();
    }

protected:
    // Supplies the rows: the descendant calls DefineFields once, then
    // AppendFetchedRow for each row of its statement.
    virtual void OpenCursor() = 0;
    // Writes one cached change to the database, with the dataset positioned
    // on its row.
    virtual void ApplyRecord(TUpdateKind kind) = 0;
    // Called when the dataset closes.
    virtual void CloseCursor() {}

    void DefineFields(TDbStatement& statement);
    void AppendFetchedRow(const TDbStatement& statement);
    // Closes for good, leaving the fields and the rows' memory in `remains`.
    void CloseLeaving(TRemains& remains);

private:
    friend class TField;

    using TCell = TDataCell;

    // The buffer's memory, handed out in blocks that never move, so the
    // rows and texts stay where they are however many rows come. What is
    // taken is raw: the taker writes every value before it reads.
    template <typename T>
    class TBlocks {
        static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

    public:
        // Inline while the block has room: saves 48 M of bench_return n:100000's 6,202 M at 2b40087
        T* Take(size_t count) {
            if (block_ == blocks_.size() || count > Size(block_) - used_) return TakeNew(count);
            T* p = blocks_[block_].get() + used_;
            used_ += count;
            return p;
        }
        // Everything taken is free again; the blocks stay for the next rows.
        void Clear() { block_ = used_ = 0; }

    private:
        struct TFree {
            size_t bytes = 0;
            void operator()(T* p) const { ::operator delete(p); }
        };
        // How many values of T the block holds.
        size_t Size(size_t block) const { return blocks_[block].get_deleter().bytes / sizeof(T); }
        // From the next block with room, made if there is none.
        T* TakeNew(size_t count);
        std::vector<std::unique_ptr<T, TFree>> blocks_;
        size_t block_ = 0, used_ = 0;
    };

    // A row's values in one piece (see Pack); null for none yet.
    using TPacked = const uchar*;

    struct TRow {
        TPacked values;               // the row's current values
        TPacked original = nullptr;  // the fetched values of a changed row
        quint32 id;  // its bookmark
        TUpdateStatus status = TUpdateStatus::usUnmodified;
    };

public:
    class TRemains {
    public:
        // A dataset that has made no fields yet takes them.
        void HandTo(TDataSet& dataset);

    private:
        friend class TDataSet;
        std::vector<TField> fields;
        std::shared_ptr<const TFieldIndex> fieldIndex;
        std::shared_ptr<const TColumnLayout> layout;
        std::vector<TFieldDef> shapeDefs;
        std::vector<TRow> rows;
        TBlocks<uchar> packed;
    };

private:
    void AddField(TFieldDef def);
    // The columns are the ones the fields were made of.
    bool SameShape(const TColumnLayout& layout) const;
    void ForgetFields();
    void TypeFieldsFromRows();
    void ReuseFields();
    void RequireActive() const;
    void RequireEditing() const;
    void RequireModifiable() const;
    void RequireBrowse(const char* operation);
    // A shared row refers to the texts and tags of rows packed shared before it.
    TPacked Pack(const TCell* cells, size_t count, bool shared = false);
    // A fetched row's cells and its packing, kept from row to row: four allocations a row fewer, which under AddressSanitizer filled its quarantine (BufferMemoryTest: 266 → 35 MB)
    // Inline, as are starts_, so a one-row lookup's dataset takes no heap for them: saves 180 M of bench_lookup n:10000's 2,613 M at 3ea9774
    struct TPacking {
        QVarLengthArray<TCell, 64> fetched;
        QVarLengthArray<uchar, 4 + 128> head;
        QVarLengthArray<uchar, 2048> body;
        QVarLengthArray<std::pair<quint32, quint32>, 64> inlineTexts;
    } packing_;
    TCell Unpack(TPacked values, int field) const;
    TColumnKind KindOf(TPacked values, int field) const;
    // The row's number of values, its tags following.
    const uchar* HeadOf(TPacked row) const;
    void IndexRow(TPacked row) const;
    void SizeSharing();
    void ForgetSharing();
    // The number of a copy of the cell's bytes a shared row holds.
    bool FindKept(const TCell& c, quint32& kept);
    TCell CurrentCell(int field) const;
    // The current row's value before its changes; false when it has none.
    bool OldCell(int field, TCell& cell) const;
    void StoreCell(int field, TCell cell);
    const char* StoreBytes(QByteArrayView bytes);
    TCell TextCell(QStringView text);
    // The row's values unpacked, to be changed until EndEditing.
    void BeginEditing(int row);
    void EndEditing();
    void InsertRow(int position);
    void SetCurrent(int row, bool scrolled);
    int NextVisible(int from, int step) const;
    void CalculateRow();
    void CalculateAll();
    void RestoreOriginal(TRow& row);
    void CheckBrowseMode();
    void Notify(TDataEvent event);
    const std::vector<int>& VisibleRows() const;
    void RowsChanged() { visibleDirty_ = true; }
    void RemoveRow(int row);
    int NeighbourOf(int row, bool removed) const;
    void RecountVisible();

    TDataSetState state_ = TDataSetState::dsInactive;
    std::vector<TField> fields_;  // made all at once, so they never move
    std::shared_ptr<const TFieldIndex> fieldIndex_;  // the layout's own while no field is declared
    quint64 fieldsId_ = 0;
    std::shared_ptr<const TColumnLayout> layout_;  // the columns the fields were made of
    std::vector<TFieldDef> shapeDefs_;  // FieldDefs as the fields were made
    TBlocks<uchar> packed_;
    mutable TPacked indexed_ = nullptr;  // the row whose values' starts are known
    mutable const uchar* indexedHead_ = nullptr;  // and its tags
    mutable bool indexedAlike_ = false;  // a row of the same shared tags has the same starts
    mutable QVarLengthArray<quint32, 64> starts_;  // inline, with the fetched row's buffers: see TPacking
    std::vector<TRow> rows_;  // in their order, deleted ones too
    // What shared rows refer to, and the tables that find it; see Pack.
    struct TKeptText {
        const char* p;
        quint32 size;
    };
    struct TTextPlace {
        const char* p = nullptr;
        quint32 size = 0;
        quint32 kept = 0;  // the number of its copy in keptTexts_ and one, or none
    };
    struct TTagsPlace {
        const uchar* head = nullptr;
        quint32 shared = 0;  // the number of these tags in sharedTags_ and one, or none
    };
    std::vector<TKeptText> keptTexts_;
    std::vector<const uchar*> sharedTags_;
    std::vector<TTextPlace> textPlaces_;
    std::vector<TTagsPlace> tagsPlaces_;
    bool sharing_ = false;
    TBlocks<char> texts_;  // the texts of the row being edited
    std::vector<TCell> editCells_;
    int editRow_ = -1;  // the row editCells_ holds
    int current_ = -1;
    int visibleCount_ = 0;
    quint32 nextId_ = 1;
    bool eof_ = true, bof_ = true;
    bool modified_ = false;
    friend class TDataLink;
    int AddObserver(std::function<void(TDataEvent)> observer, TDataLink* link);
    struct TObserver {
        int id;
        std::function<void(TDataEvent)> heard;
        TDataLink* link;  // told when the dataset goes first
    };
    std::vector<TObserver> observers_;
    int nextObserver_ = 1;
    mutable std::vector<int> visible_;  // rows_ indices of the rows not deleted
    mutable bool visibleDirty_ = true;
    int controlsDisabled_ = 0;
    int changedField_ = -1;
};

// Inline: a row's columns are found through these once a value: saves 23 M of bench_return n:100000's 6,202 M at 2b40087
inline TField& TFieldRef::In(TDataSet& dataset) const {
    return fields_ != 0 && fields_ == dataset.FieldsId() ? *field_ : Find(dataset);
}
