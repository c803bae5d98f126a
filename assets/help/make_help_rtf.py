#!/usr/bin/env python3
"""Writes help.rtf, the help window's document, from the lines below.

The document is RTF in code page 932: every character outside ASCII is written as
\\'hh escapes of its Shift-JIS bytes, so the file itself is plain ASCII. One line
below is one paragraph; an empty string is an empty paragraph.

    python3 assets/help/make_help_rtf.py    (rewrites assets/help/help.rtf)
"""

from pathlib import Path

FONT_NAME = "ＤＨＰ行書体"
HALF_POINTS = 23  # 11.5 pt

LINES = [
    "----ぱにょんげえむ　のヘルプ----",
    "",
    "どうも、ぱにょんげえむ開発チームです。",
    "このたびは、ぱにょんげえむを遊んでくれてありがとうございます。",
    "今回は、なんとも不思議なシューティングゲームを作ってみました。",
    "",
    "絵は手間をはぶくために、たったの１６色で描いてあります。",
    "そのおかげで、プログラムもちっちゃくまとまりました。",
    "このヘルプを読んで、このゲームをもっともっと怪しんでくださいね。",
    "",
    "----ストーリー　----",
    "",
    "あなたは、このゲームのヒロイン「ルミナ」です。",
    "ある日、あなたは謎の軍団に捕まって、一度は殺されてしまいました。",
    "ところが、「なんでも博士」と呼ばれる科学者が、",
    "すばらしい装置で、あなたをサイボーグとしてよみがえらせてくれたのです。",
    "（博士はこのゲームには出てきませんが、次回作では出てくるかも？）",
    "",
    "今のあなたは空を飛べて、腕からビームを撃てて、体もとってもがんじょうです。",
    "そしてあなたは、謎の軍団を全滅させるため、宇宙へと飛び立ちました。",
    "",
    "はたして、ルミナの運命やいかに！？",
    "",
    "----操作説明----",
    "",
    "このゲームの操作は、ぜんぶマウスで行います。",
    "あとは、画面の指示に従って進めてください。",
    "",
    "基本操作",
    "・マウスの左ボタンを押すと、腕からビームを発射します。",
    "",
    "・マウスの右ボタンを押すと、ゲームが止まって、ステータスパネルが下に出てきます。",
    "　パネルの「戻す」ボタンを押すと、ゲームが再開します。",
    "",
    "・小さい敵を１匹やっつけるごとに、ＥＸが１増えます。",
    "　ＥＸが最大を超えるとレベルアップ！",
    "　ＨＰの上限が上がって、ＨＰも全回復します。",
    "",
    "・ＨＰが０になると、墜落してしまいます。",
    "　「へばる」を押せば、そのランクの最初から続けられます。",
    "",
    "・ランク１０までクリアすれば、ゲームクリアです。がんばってください！",
    "",
    "----制作秘話----",
    "",
    "じつはこのゲーム、はじめは別の種類のゲームの練習用に作りはじめたものでした。",
    "それが、いつの間にかこんなゲームになって、ストーリーまでついてしまいました。",
    "",
    "たぶん、まだどこかに不具合が残っていると思います。",
    "もし見つけたら、ぜひ教えてください。",
    "",
    "それでは、次のゲームでまたお会いしましょう。",
    "ぱにょんげえむ開発チーム",
]


def escape(text: str) -> str:
    """RTF text in code page 932: ASCII as it is, everything else as \\'hh bytes."""
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ord(ch) < 0x80:
            out.append(ch)
        else:
            out.extend(f"\\'{b:02x}" for b in ch.encode("cp932"))
    return "".join(out)


def document() -> str:
    assert len(LINES) == 53, len(LINES)
    head = (
        "{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1041"
        "{\\fonttbl{\\f0\\fnil\\fcharset128 " + escape(FONT_NAME) + ";}}\n"
        "\\uc1\\pard\\f0\\b\\i\\fs" + str(HALF_POINTS) + "\n"
    )
    body = "".join(escape(line) + "\\par\n" for line in LINES)
    return head + body + "}\n"


if __name__ == "__main__":
    target = Path(__file__).with_name("help.rtf")
    target.write_bytes(document().encode("ascii"))
