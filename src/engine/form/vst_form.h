#pragma once
// TvstForm: the window that hosts an effect's editor, a generic panel: the program box, then one row
// per parameter (a slider, a check box or a choice, as the plug-in's port says). It takes no
// hand-over from a later instance. A second one, not the editor, shows a running LADSPA module.
#include <QWidget>

#include <cstdint>

class QComboBox;

class TvstForm : public QWidget {
    Q_OBJECT
public:
    explicit TvstForm(QWidget* parent = nullptr, bool editor = true);
    // The panel of an effect handle, at the size the host gives; 0 empties it.
    void ShowEffect(std::uint32_t handle);
    std::uint32_t Effect() const { return handle_; }
    // Rows of the panel (one per parameter).
    int RowCount() const { return rows_; }
    void FormActivate();

protected:
    bool event(QEvent* e) override;

private:
    void BuildRows();
    std::uint32_t handle_ = 0;
    QWidget* panel_ = nullptr;
    QComboBox* programs_ = nullptr;
    int rows_ = 0;
};

extern TvstForm* vstForm;
