// SPDX-License-Identifier: MIT
#pragma once

#include "app/settings.h"
#include "translate/engine.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillmere {

// The settings the user can change while the window runs: the engine, the service's account and
// the dictionary's index.
// It edits the settings file; a value that an option or a variable sets for this process shows
// greyed, as the file's value would not apply. The controls are public so that tests can drive
// the real widgets.
class SettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // Saving writes the file of `sources` and hands the settings that then apply to `translator`;
  // when those may translate otherwise, the window's last translation is forgotten too.
  // The test button's translation runs through `runner`, as the window's do.
  SettingsDialog(SettingsSources sources, Translator& translator, ExchangeRunner runner,
                 QWidget* parent = nullptr);

  // The text the test button translates.
  static constexpr char kTestText[] = "hello";

  QLabel* const fileProblem;  // what in the settings file could not be used, when something
  QComboBox* const engineBox;
  QLineEdit* const endpointEdit;
  QLineEdit* const appIdEdit;
  QLineEdit* const secretKeyEdit;
  QLineEdit* const indexEdit;  // empty: the index installed with the program
  QLabel* const overrideNote;  // which settings this process takes from options or variables
  QPushButton* const testButton;
  QLabel* const message;  // the test's outcome, or why saving failed
  QDialogButtonBox* const buttons;

 protected:
  // While the test's translation runs, closing hides the dialog at once and ends that translation;
  // the dialog is closed for good once the test has returned, so it never goes away beneath it.
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void setUpLayout();
  void showSettings();
  void runTest();
  void save();

  // The values in the controls; an empty field gives no value.
  SettingsValues enteredValues() const;
  QWidget* controlOf(Setting setting) const;
  std::string controlText(Setting setting) const;

  SettingsSources sources_;
  SettingsFileContents file_;
  Translator& translator_;
  ExchangeRunner runner_;
  bool testing_ = false;
  bool closedDuringTest_ = false;
};

}  // namespace quillmere
