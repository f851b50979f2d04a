// SPDX-License-Identifier: MIT
#pragma once

#include "app/edit_box.h"
#include "app/naming_commands.h"
#include "app/translate_function.h"
#include "translate/translation_report.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <optional>

namespace quillmere {

// The tool's one window. The controls are public so that the handlers' effects can be driven
// and observed through the real widgets.
class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(TranslateFunction translate, QWidget* parent = nullptr);

  // Declared in the order in which the window creates them.
  QPushButton* const 按钮_全大写;
  QPushButton* const 按钮_全小写;
  QPushButton* const 按钮_下划线;
  QPushButton* const 按钮_帕斯卡;
  QPushButton* const 按钮_小驼峰;
  QCheckBox* const 选择框_窗口置顶;
  QCheckBox* const 选择框_自动复制;
  QCheckBox* const 选择框_内容改变自动翻译;
  QPushButton* const 按钮_开始翻译;
  EditBox* const 编辑框_翻译展示文本;
  QLabel* const 透明标签1;
  EditBox* const 编辑框_欲翻译文本;

 signals:
  // The user asks for the settings: from the context menu of the window's background or of the
  // label, or with Ctrl+,.
  void settingsRequested();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void setUpFrame();
  void setUpControls();
  void setUpTabOrder();
  void connectHandlers();
  void setUpSettingsAccess();
  void showContextMenu(const QPoint& position);

  void onCreated();
  void setAlwaysOnTop(bool on);
  void onAlwaysOnTopClicked();
  void onResultTextChanged();

  // Calls the translation routine and tells whoever looks which engine answered and why one
  // failed: on the result box's tooltip and on standard error. False, with nothing to show, when
  // the window was closed before or while it waited.
  bool translate(const SourceText& source, Text& translation, Text& errorText);
  SourceText readSource() const;
  // Shows the error text of a failed translation, unless the window was closed meanwhile.
  // It is never copied: what the user had on the clipboard survives a failure.
  void showFailure(const Text& errorText);

  enum class CacheUse { kCaching, kNonCaching };
  // Translates the source box's text and shows the translation or the error text in the result
  // box; the caching form also remembers a success in the translation cache.
  void translateAndShow(CacheUse form);
  void onTranslateClicked();
  void onSourceTextChanged();
  void onResultGotFocus();

  // Makes `translation` (the cached translation) belong to the source box's text, translating
  // again when the source has changed since. False when that translation failed: the result box
  // then shows the error text and the command ends there.
  bool refreshTranslation(Text& translation);
  // refreshTranslation, then splits the translation at single spaces into `words`. Returns the
  // number of words, or nothing when the translation failed.
  std::optional<int> RefreshTranslationWords(Text& translation, TextList& words);
  // Shows the identifier `style` makes of the cached translation: a button's word-based style
  // changes its words and joins them without separators; the context menu's further styles
  // take the words as IdentifierWords finds them.
  void showIdentifier(NamingStyle style);
  void onUpperCaseClicked();
  void onLowerCaseClicked();
  void onUnderscoreClicked();
  void onPascalCaseClicked();
  void onCamelCaseClicked();

  TranslateFunction translate_;
  bool showingFailure_ = false;
  bool closed_ = false;          // by the user, until shown again
  bool answerUnwanted_ = false;  // the last translation's, as the window was closed
};

}  // namespace quillmere
