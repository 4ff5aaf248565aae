#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace shell {

// "Security Level": the level a new security library grants.
class TfLevel : public QDialog {
    Q_OBJECT
public:
    explicit TfLevel(QWidget* Parent = nullptr);

    // The text as a level: not an integer gives 0.
    std::int32_t ChosenLevel() const;

    QLineEdit* Level;
    QPushButton* OkButton;
    QPushButton* CancelButton;
};

} // namespace shell
