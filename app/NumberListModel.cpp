/*
 * Holds found numbers for a list view. Each number's source is kept in a parallel vector, and
 * shown_ counts how many rows views have been told about. Append stores a number and, outside a
 * BeginUpdate/EndUpdate batch, publishes it at once. Inside a batch, rows wait until the outermost
 * EndUpdate, and Publish then announces them all in one insert. FileText and CsvText read every
 * stored number, even ones not yet published, while views see only the first shown_ rows.
 */
#include "app/NumberListModel.h"

#include "platform/NumberLines.h"
#include "qt/Texts.h"

namespace tavrisk::app {

NumberListModel::NumberListModel(QObject* parent) : QAbstractListModel(parent) {}

void NumberListModel::Append(std::string number, NumberSource source) {
    items_.push_back(std::move(number));
    sources_.push_back(std::move(source));
    if (updateDepth_ == 0) {
        Publish();
    }
}

void NumberListModel::BeginUpdate() {
    ++updateDepth_;
}

void NumberListModel::EndUpdate() {
    // An unmatched EndUpdate at depth zero does nothing; with nested pairs, only the outermost end
    // publishes.
    if (updateDepth_ > 0 && --updateDepth_ == 0) {
        Publish();
    }
}

void NumberListModel::Publish() {
    // For example, with shown_ 3 and five items, rows 3 to 4 are inserted and RowsAppended(4) is
    // emitted. With no new items, nothing happens.
    if (items_.size() <= shown_) {
        return;
    }
    const int first = static_cast<int>(shown_);
    const int last = static_cast<int>(items_.size()) - 1;
    beginInsertRows(QModelIndex(), first, last);
    // Set between begin and end, so rowCount already gives the new count when views query after
    // endInsertRows.
    shown_ = items_.size();
    endInsertRows();
    emit RowsAppended(last);
}

void NumberListModel::Clear() {
    beginResetModel();
    items_.clear();
    sources_.clear();
    shown_ = 0;
    endResetModel();
}

std::string NumberListModel::FileText() const {
    return NumberLines(items_);
}

std::string NumberListModel::CsvText() const {
    std::string text = CsvHeading();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        text += CsvRow(items_[i], sources_[i]);
    }
    return text;
}

int NumberListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant NumberListModel::data(const QModelIndex& index, int role) const {
    // Numbers stored during a batch but not yet published stay hidden.
    if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0 ||
        static_cast<std::size_t>(index.row()) >= shown_) {
        return {};
    }
    return qt::Qs(items_[static_cast<std::size_t>(index.row())]);
}

QVariant NumberListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section == 0) {
        return QStringLiteral("FAX");
    }
    return QAbstractListModel::headerData(section, orientation, role);
}

Qt::ItemFlags NumberListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

}  // namespace tavrisk::app
