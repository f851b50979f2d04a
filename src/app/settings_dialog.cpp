// SPDX-License-Identifier: MIT
#include "app/settings_dialog.h"

#include "app/fonts.h"
#include "app/translation_cache.h"
#include "app/widget_text.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace quillmere {
namespace {

constexpr std::pair<const char*, const char*> kEngineChoices[] = {
    {"auto", "自动（服务失败时用离线词典）"},
    {"service", "在线翻译服务"},
    {"offline", "离线词典"},
};

QString captionOf(Setting setting) {
  switch (setting) {
    case Setting::kEngine:
      return QStringLiteral("翻译引擎");
    case Setting::kEndpoint:
      return QStringLiteral("服务地址");
    case Setting::kAppId:
      return QStringLiteral("APP ID");
    case Setting::kSecretKey:
      return QStringLiteral("密钥");
    case Setting::kIndex:
      break;
  }
  return QStringLiteral("词典索引");
}

QString engineCaption(AnsweredBy answeredBy) {
  switch (answeredBy) {
    case AnsweredBy::kService:
      return QStringLiteral("在线翻译服务");
    case AnsweredBy::kOffline:
      return QStringLiteral("离线词典");
    case AnsweredBy::kCache:
      return QStringLiteral("缓存");
    case AnsweredBy::kNone:
      break;
  }
  return QStringLiteral("未知");
}

// The name under which an option or a variable set `setting` for this process.
QString overrideName(SettingSource source, Setting setting) {
  if (source == SettingSource::kOption) {
    return QStringLiteral("--") + QString::fromLatin1(SettingOption(setting));
  }
  return QString::fromLatin1(SettingVariable(setting));
}

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

QLabel* newMessageLabel() {
  auto* label = new QLabel;
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Why the entered values cannot be used, one line for each that cannot; empty when all can.
QString enteredProblems(const SettingsValues& values) {
  QStringList problems;
  for (const Setting setting : kAllSettings) {
    if (!values.at(setting)) continue;
    const std::string problem = SettingProblem(setting, *values.at(setting));
    if (!problem.empty()) problems << captionOf(setting) + QStringLiteral("：") + fromUtf8(problem);
  }
  return problems.join(QLatin1Char('\n'));
}

// Whether a text translated under `before` may translate otherwise under `after`.
bool translationsDiffer(const TranslationSettings& before, const TranslationSettings& after) {
  return before.engine != after.engine || before.endpoint != after.endpoint ||
         before.appId != after.appId || before.secretKey != after.secretKey ||
         before.indexPath != after.indexPath;
}

}  // namespace

SettingsDialog::SettingsDialog(SettingsSources sources, Translator& translator,
                               ExchangeRunner runner, QWidget* parent)
    : QDialog(parent),
      fileProblem(newMessageLabel()),
      engineBox(new QComboBox),
      endpointEdit(new QLineEdit),
      appIdEdit(new QLineEdit),
      secretKeyEdit(new QLineEdit),
      indexEdit(new QLineEdit),
      overrideNote(newMessageLabel()),
      testButton(new QPushButton(QStringLiteral("测试"))),
      message(newMessageLabel()),
      buttons(new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel)),
      sources_(std::move(sources)),
      translator_(translator),
      runner_(std::move(runner)) {
  setWindowTitle(QStringLiteral("设置"));
  setFont(DefaultGuiFont());
  for (const auto& [name, caption] : kEngineChoices) {
    engineBox->addItem(QString::fromUtf8(caption), QString::fromLatin1(name));
  }
  endpointEdit->setPlaceholderText(QStringLiteral("http:// 或 https:// 开头的地址"));
  secretKeyEdit->setEchoMode(QLineEdit::Password);
  indexEdit->setPlaceholderText(QStringLiteral("空：随程序安装的词典"));
  testButton->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("保存"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  setUpLayout();
  showSettings();
  connect(testButton, &QPushButton::clicked, this, &SettingsDialog::runTest);
  connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::save);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void SettingsDialog::setUpLayout() {
  auto* form = new QFormLayout;
  for (const Setting setting : kAllSettings) form->addRow(captionOf(setting), controlOf(setting));
  auto* test = new QHBoxLayout;
  test->addWidget(testButton, 0, Qt::AlignTop);
  test->addWidget(message, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileProblem);
  layout->addLayout(form);
  layout->addWidget(overrideNote);
  layout->addLayout(test);
  layout->addWidget(buttons);
  setMinimumWidth(460);
}

// Each control shows the value that applies now; the file is read again, as the user may have
// changed it since the process started.
void SettingsDialog::showSettings() {
  file_ = ReadSettingsFile(sources_.filePath);
  const ResolvedSettings resolved =
      ResolveSettings(sources_.options, sources_.environment, file_, sources_.compiledIn);
  QStringList fileProblems;
  for (const std::string& problem : file_.problems) fileProblems << fromUtf8(problem);
  fileProblem->setVisible(!fileProblems.isEmpty());
  fileProblem->setText(QStringLiteral("设置文件中以下内容未生效：\n") +
                       fileProblems.join(QLatin1Char('\n')));
  engineBox->setCurrentIndex(
      engineBox->findData(fromUtf8(SettingText(resolved.settings, Setting::kEngine))));
  for (const Setting setting :
       {Setting::kEndpoint, Setting::kAppId, Setting::kSecretKey, Setting::kIndex}) {
    static_cast<QLineEdit*>(controlOf(setting))
        ->setText(fromUtf8(SettingText(resolved.settings, setting)));
  }
  QStringList overridden;
  for (const Setting setting : kAllSettings) {
    const SettingSource source = resolved.sourceOf(setting);
    const bool fromProcess =
        source == SettingSource::kOption || source == SettingSource::kEnvironment;
    controlOf(setting)->setEnabled(!fromProcess);
    if (fromProcess) overridden << overrideName(source, setting);
  }
  overrideNote->setVisible(!overridden.isEmpty());
  overrideNote->setText(QStringLiteral("灰色的项由启动时的选项或环境变量决定（") +
                        overridden.join(QStringLiteral("、")) +
                        QStringLiteral("），保存的值在下次不设定它们时生效。"));
}

QWidget* SettingsDialog::controlOf(Setting setting) const {
  switch (setting) {
    case Setting::kEngine:
      return engineBox;
    case Setting::kEndpoint:
      return endpointEdit;
    case Setting::kAppId:
      return appIdEdit;
    case Setting::kSecretKey:
      return secretKeyEdit;
    case Setting::kIndex:
      break;
  }
  return indexEdit;
}

std::string SettingsDialog::controlText(Setting setting) const {
  if (setting == Setting::kEngine) return engineBox->currentData().toString().toStdString();
  return static_cast<QLineEdit*>(controlOf(setting))->text().trimmed().toStdString();
}

SettingsValues SettingsDialog::enteredValues() const {
  SettingsValues values;
  for (const Setting setting : kAllSettings) {
    std::string text = controlText(setting);
    if (!text.empty()) values.at(setting) = std::move(text);
  }
  return values;
}

void SettingsDialog::runTest() {
  const SettingsValues entered = enteredValues();
  if (const QString problems = enteredProblems(entered); !problems.isEmpty()) {
    message->setText(QStringLiteral("无法测试：") + problems);
    return;
  }
  // The values in the dialog over the built-in ones, whatever is saved or set for the process.
  TranslationSettings settings =
      ResolveSettings({}, {}, SettingsFileContents{entered, {}}, sources_.compiledIn).settings;
  // The test is of the service's settings: the dictionary does not answer for it.
  if (settings.engine == Engine::kAuto) settings.engine = Engine::kService;
  testing_ = true;
  closedDuringTest_ = false;
  testButton->setEnabled(false);
  buttons->setEnabled(false);
  message->setText(QStringLiteral("正在测试……"));
  Translator probe(settings, runner_);
  Text translation;
  Text errorText;
  TranslationReport report;
  const bool translated = probe.Translate(kTestText, translation, errorText, report);
  testing_ = false;
  if (closedDuringTest_) {
    QDialog::done(QDialog::Rejected);
    return;
  }
  testButton->setEnabled(true);
  buttons->setEnabled(true);

  const QString cause = fromUtf8(report.cause);
  if (!translated) {
    // The service's own words and code, then why in plain words when the engine knows.
    QString failure = QStringLiteral("测试失败：") + TextToWidget(errorText);
    if (!cause.isEmpty()) failure += QLatin1Char('\n') + cause;
    message->setText(failure);
    return;
  }
  if (translation.empty()) {
    message->setText(QStringLiteral("服务没有给出翻译。") + cause);
    return;
  }
  QString outcome = QStringLiteral("测试成功：%1 → %2（%3）")
                        .arg(QLatin1String(kTestText), TextToWidget(translation),
                             engineCaption(report.answeredBy));
  if (!cause.isEmpty()) outcome += QStringLiteral("\n在线服务未能回答：") + cause;
  message->setText(outcome);
}

// Closed while the test waits, the dialog is hidden at once, which ends the test's exchange
// (ExchangeThread::run); it is closed for good, and deleted when it deletes itself on closing,
// once the test has returned.
void SettingsDialog::done(int result) {
  if (!testing_) {
    QDialog::done(result);
    return;
  }
  closedDuringTest_ = true;
  hide();
}

void SettingsDialog::closeEvent(QCloseEvent* event) {
  if (!testing_) {
    QDialog::closeEvent(event);
    return;
  }
  done(QDialog::Rejected);
  event->ignore();
}

void SettingsDialog::save() {
  const SettingsValues entered = enteredValues();
  if (const QString problems = enteredProblems(entered); !problems.isEmpty()) {
    message->setText(QStringLiteral("无法保存：") + problems);
    return;
  }
  std::vector<SettingChange> changes;
  for (const Setting setting : kAllSettings) {
    // Set for this process by an option or a variable: the file keeps what it had.
    if (!controlOf(setting)->isEnabled()) continue;
    std::optional<std::string> value = entered.at(setting);
    // The built-in value is not written down, so that a new build's default applies.
    if (value == SettingText(sources_.compiledIn, setting)) value.reset();
    changes.push_back({setting, std::move(value)});
  }
  std::string problem;
  if (!WriteSettingsFile(sources_.filePath, changes, problem)) {
    message->setText(QStringLiteral("无法保存：") + fromUtf8(problem));
    return;
  }
  const TranslationSettings before = translator_.settings();
  translator_.setSettings(ResolveSettings(sources_).settings);
  // The naming commands would otherwise go on with the translation the old settings gave.
  if (translationsDiffer(before, translator_.settings())) ClearTranslationCache();
  accept();
}

}  // namespace quillmere
