#pragma once
// The advanced image settings window: one slider row per image control of
// the camera (with the check box of its automatic partner), the power-line
// frequency pop-up, and Reset, Cancel and Save. Every change is written to
// the camera at once through the delegate; Reset writes the camera's
// defaults (one request of the user's, as the power-line choice is), Cancel
// writes back the values the window opened with, Save only closes. While it is open the page below takes no clicks.

#include "QOVACameraSettingItem.h"
#include "QOVACameraSettingModel.h"

#include "QOVADialog.h"

#include <QList>

class QOVAButton;
class QOVALabel;
class QOVAPopUpButton;

class QOVACameraSettingWindowDelegate {
public:
    virtual ~QOVACameraSettingWindowDelegate() = default;
    // A slider's or check box's live move, or Cancel's write back.
    virtual void setCameraSettingData(const QOVACameraSettingModelRef &model) = 0;
    // Reset: the defaults over these controls (none: every one is at its
    // default already).
    virtual void resetCameraSettingData(const QList<QOVACameraSettingModelRef> &models) = 0;
    // The power-line frequency chosen.
    virtual void setPowerLineFrequency(const QOVACameraSettingModelRef &model) = 0;
    virtual void settingWindowClosed() = 0;
};

class QOVACameraSettingWindow : public QOVADialog, public QOVACameraSettingItemDelegate {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 432;

    QOVACameraSettingWindow();

    // Fills the window from the records; the last one is the power-line
    // frequency. Called once, before show.
    void setSettingModelArray(const QList<QOVACameraSettingModelRef> &models);
    QList<QOVACameraSettingModelRef> settingModelArray() const { return m_settingModelArray; }
    void setSettingDelegate(QOVACameraSettingWindowDelegate *delegate) { m_settingDelegate = delegate; }

    // Centred over the main window's content, in front; the page below is
    // blocked until the window closes.
    void show();
    bool isOpen() const { return m_open; }

    // The first record of the control index, or none.
    QOVACameraSettingModelRef getSettingModel(qint64 controlType) const;
    void updatePowerLineFrequencyUI();
    // Every row and the power-line pop-up show their records as they are now
    // (after the records were read again).
    void showSettingModels();

    // Reset: the camera's defaults are written over the controls away from
    // them; the rows show them once the camera took them all
    // (showResetTaken), else what it holds, read again.
    void resetSettings();
    void showResetTaken();
    void cancelSettings();
    void saveSettings();
    void handlePopBtn();
    void closeWindow() override;

    // The automatic controls ride on their partner's row.
    static bool isAutoControl(qint64 controlType);
    // The power-line values an item list offers for a range (at most the
    // three values 0, 1 and 2 are looked at; any other value keeps all).
    static QList<qint64> powerLineValues(qint64 minValue, qint64 maxValue, qint64 step);

    QList<QOVACameraSettingItem *> settingItemList() const { return m_settingItemList; }
    QOVACameraSettingItem *itemForControl(qint64 controlType) const;
    QOVALabel *titleLabel() const { return m_titleLabel; }
    QOVALabel *autoLabel() const { return m_autoLabel; }
    QOVALabel *powerLineTitleLabel() const { return m_powerLineTitleLabel; }
    QOVAPopUpButton *powerLinePopupButton() const { return m_powerLinePopupButton; }
    QOVAButton *resetButton() const { return m_resetButton; }
    QOVAButton *cancelButton() const { return m_cancelButton; }
    QOVAButton *okButton() const { return m_okButton; }

    // QOVACameraSettingItemDelegate
    void settingItemValueChanged(QOVACameraSettingItem *item, const QOVACameraSettingModelRef &model) override;
    void settingItemSetAutoMode(QOVACameraSettingItem *item, const QOVACameraSettingModelRef &autoModel) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void layoutFixedControls();
    void write(const QOVACameraSettingModelRef &model);
    void finishClosing();

    QList<QOVACameraSettingModelRef> m_settingModelArray;
    QList<QOVACameraSettingItem *> m_settingItemList;
    QOVACameraSettingWindowDelegate *m_settingDelegate = nullptr;
    QOVALabel *m_titleLabel = nullptr;
    QOVALabel *m_autoLabel = nullptr;
    QOVALabel *m_powerLineTitleLabel = nullptr;
    QOVAPopUpButton *m_powerLinePopupButton = nullptr;
    QOVAButton *m_resetButton = nullptr;
    QOVAButton *m_cancelButton = nullptr;
    QOVAButton *m_okButton = nullptr;
    bool m_open = false;
};
