"""Identifier splitting and comment cleaning shared by the corpus scripts."""

import re

# Letter-digit words that stay whole ("utf8", not "utf 8").
KEEP_WHOLE = set('''
md5 md4 sha1 sha2 sha3 sha224 sha256 sha384 sha512 utf8 utf16 utf32 base32 base58 base64
int8 int16 int32 int64 int128 uint8 uint16 uint32 uint64 uint128 float16 float32 float64
oauth2 http2 http3 ipv4 ipv6 h264 h265 mp3 mp4 i18n l10n k8s s3 x509 pkcs1 pkcs7 pkcs8
pkcs12 ec2 aes128 aes256 rsa2048 crc16 crc32 crc8 gb2312 gbk18030 gb18030 e164 iso8601
vec2 vec3 vec4 mat3 mat4 ipv4addr 2d 3d 4g 5g 3g p2p b2b b2c c2c o2o
'''.split())

_PARTS = re.compile(r'[A-Z]+(?=[A-Z][a-z])|[A-Z]?[a-z]+|[A-Z]+|\d+')
_WHOLE_MIXED = re.compile(r'((?i:i18n|l10n|k8s|ipv4|ipv6|oauth2|macos|iphone|ipad)(?![a-z])|iOS(?![a-z]))')
_HUNGARIAN = re.compile(r'^(?:[msgk]_|[msgk](?=[A-Z][a-z]))')


def split_identifier(name):
    """Lower-case words of an identifier: camel, Pascal, snake, kebab and upper case,
    acronyms ("HTTPServer" -> http server), digits ("user2" -> user 2, but "utf8"),
    and member/global prefixes (mName, m_name, kMax, g_conf) dropped."""
    name = name.strip('$@_')
    name = _HUNGARIAN.sub('', name)
    words = []
    for chunk in re.split(r'[^A-Za-z0-9]+', name):
        parts = []
        for piece in _WHOLE_MIXED.split(chunk):
            if _WHOLE_MIXED.fullmatch(piece):
                parts.append(piece.lower())
            elif piece:
                parts.extend(_PARTS.findall(piece))
        i = 0
        while i < len(parts):
            p = parts[i].lower()
            if i + 1 < len(parts) and parts[i + 1].isdigit() and not p.isdigit():
                joined = p + parts[i + 1]
                if joined in KEEP_WHOLE or (len(p) == 1 and p in 'vhx'):
                    words.append(joined)
                    i += 2
                    continue
            if p.isdigit() and i + 1 < len(parts) and (p + parts[i + 1].lower()) in KEEP_WHOLE:
                words.append(p + parts[i + 1].lower())
                i += 2
                continue
            words.append(p)
            i += 1
    return words


HAN = re.compile(r'[\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff]')
_TAG_LINE = re.compile(r'^\s*[@\\](?:param|return|returns|throws|exception|author|date|since|'
                       r'version|see|link|create|created|time|email|example|deprecated|note|'
                       r'property|type|typedef|callback|apiNote|implNote|Author|Date|Description|'
                       r'ClassName|Package|Title|Copyright|Company|Project|FileName|file|Time|'
                       r'CreateTime|Version|Since|Param|Return|retval|pre|post|code|tparam|'
                       r'inheritdoc|override|remark|remarks|memberof|module|private|public)\b')
_DESC_TAG = re.compile(r'^\s*[@\\](?:brief|description|desc|Description|Desc|summary|功能|'
                       r'function|fn|title|name|Title|details|detail|功能描述|描述|说明|'
                       r'Function|purpose|label)\s*[:：]?\s*')
_LABEL = re.compile(r'^\s*(?:字段名称|字段名|字段|参数名|属性名|属性|变量名|变量|常量|枚举|功能描述|功能说明|功能|描述|说明|作用|用途|用处|备注|注释|概述|简介|'
                    r'函数名称|函数功能|方法描述|方法说明|类描述|类说明|类名称|名称)\s*[:：]\s*')


def mostly_chinese(text):
    han = len(HAN.findall(text))
    latin = len(re.findall(r'[A-Za-z]', text))
    return han >= 2 and han * 3 >= latin


def clean_comment(raw):
    """The first descriptive line of a comment, without its markers, tags and final
    punctuation, or '' when it has no Chinese."""
    text = raw
    if text.startswith('--[') or text.startswith('--'):
        text = re.sub(r'^--\[=*\[|\]=*\]$', '', text)
    text = re.sub(r'^/\*+!?|\*+/$|^<!--|-->$', '', text)
    lines = []
    for ln in text.split('\n'):
        ln = re.sub(r'^\s*(?:///?!?<?|//!|#+!?|--+|\*+(?!/)|%+|\'\'\')', '', ln).strip()
        ln = re.sub(r'</?(?:summary|remarks|para|p|br|b|i|code|returns|value|c|pre|strong|em|li|ul)\s*/?>',
                    ' ', ln).strip()
        lines.append(ln)
    for ln in lines:
        if not ln:
            continue
        if _DESC_TAG.match(ln):
            ln = _DESC_TAG.sub('', ln)
        elif _TAG_LINE.match(ln) or re.match(r'^<(?:param|typeparam|returns?|exception|see|example|inheritdoc)', ln):
            continue
        ln = _LABEL.sub('', ln)
        if not mostly_chinese(ln):
            continue
        ln = re.sub(r'\s+', ' ', ln).strip()
        ln = re.sub(r'^[\-=*~#>:：|\s]+', '', ln)
        ln = re.sub(r'[\s。．.，,；;：:!！、\-=*~#]+$', '', ln)
        return ln
    return ''


def short_phrase(comment):
    """The comment's main phrase when the comment names the thing rather than
    describing it at length, else ''."""
    c = re.sub(r'[（(][^（）()]*[)）]', '', comment).strip()
    c = re.sub(r'^[A-Za-z_]\w*\s*[-:：]?\s+(?=[\u4e00-\u9fff])', '', c)
    if re.search(r'[，,。；;！!？?：:“”"\'【】\[\]<>《》/|=]', c):
        return ''
    han = len(HAN.findall(c))
    if han < 2 or han > 12 or len(c) > 24:
        return ''
    if re.search(r'(?:如果|因为|所以|但是|注意|这里|这个|那么|我们|你|TODO|todo|FIXME|例如|比如|'
                  r'可能|暂时|不要|已经|为了|否则|然后|测试一下|废弃|不用|没用|哈|吧|呢|吗)', c):
        return ''
    return c


_STEP = re.compile(r'^\s*[(（]?(?:\d+(?:\.\d+)*[.、)）:：]|\d+(?:\.\d+)+|[①-⑩]|第[一二三四五六七八九十\d]+步|步骤\s*\d)')


_BYLINE = re.compile(r'^\s*(?:作\s*者|创建人|创建者|修改人|创建时间|创建日期|修改时间|日\s*期|时\s*间|版\s*本|版权|邮箱|Author|Date|Created|Version)\s*[:：]', re.I)
_EN_LABEL = re.compile(r'^\s*(?:@(?:zh_CN|zh-CN|zh|cn)\b|(?:Description|Desc|Function|Summary|Title|Brief|Purpose|Note)\s*[:：])\s*', re.I)


def refine_comment(comment):
    """A mined comment as the tables take it: labels dropped, or '' for a numbered step
    of a procedure (those describe statements, not the name beside them)."""
    if _STEP.match(comment) or _BYLINE.match(comment):
        return ''
    c = comment.rsplit('//', 1)[-1] if '//' in comment and not re.search(r'https?://', comment) else comment
    c = _EN_LABEL.sub('', c.strip())
    c = _LABEL.sub('', c).strip()
    return c if mostly_chinese(c) else ''
