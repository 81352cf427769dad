// Sprite effect of the alpha pass: pre-transformed sprite triangles (screen
// position, diffuse, specular, one texture coordinate) textured with the total
// map and its alpha map, and lit by up to three lights. Each light has a light
// map, a direction (r), a position (p) and a limit beyond which it adds
// nothing; gLMap0 carries the ambient light.

texture gLMap0;
texture gLMap1;
texture gLMap2;
texture gLMap3;
texture textot;
texture texalp;

float4 gLVec1r = {0.0, 0.0, 1.0, 0.0};
float4 gLVec2r = {0.0, 0.0, 1.0, 0.0};
float4 gLVec3r = {0.0, 0.0, 1.0, 0.0};
float4 gLVec1p = {0.0, 0.0, 0.0, 1.0};
float4 gLVec2p = {0.0, 0.0, 0.0, 1.0};
float4 gLVec3p = {0.0, 0.0, 0.0, 1.0};
float gLLim1 = 0.0;
float gLLim2 = 0.0;
float gLLim3 = 0.0;

sampler sTotal = sampler_state {
    Texture = <textot>;
    MinFilter = Linear;
    MagFilter = Linear;
    MipFilter = Point;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler sAlpha = sampler_state {
    Texture = <texalp>;
    MinFilter = Linear;
    MagFilter = Linear;
    AddressU = Clamp;
    AddressV = Clamp;
};

sampler sLight0 = sampler_state { Texture = <gLMap0>; MinFilter = Linear; MagFilter = Linear; };
sampler sLight1 = sampler_state { Texture = <gLMap1>; MinFilter = Linear; MagFilter = Linear; };
sampler sLight2 = sampler_state { Texture = <gLMap2>; MinFilter = Linear; MagFilter = Linear; };
sampler sLight3 = sampler_state { Texture = <gLMap3>; MinFilter = Linear; MagFilter = Linear; };

struct PS_IN {
    float4 diffuse : COLOR0;
    float4 specular : COLOR1;
    float2 uv : TEXCOORD0;
};

float3 lightFrom(sampler map, float4 direction, float4 position, float limit, float2 uv) {
    float3 colour = tex2D(map, uv).rgb;
    float reach = saturate(dot(direction.xyz, float3(0.0, 0.0, 1.0)));
    float beyond = step(limit, length(position.xy - uv));
    return colour * reach * (1.0 - beyond * step(0.0001, limit));
}

float4 psSprite(PS_IN i) : COLOR {
    float4 base = tex2D(sTotal, i.uv) * i.diffuse;
    float3 light = tex2D(sLight0, i.uv).rgb;
    light += lightFrom(sLight1, gLVec1r, gLVec1p, gLLim1, i.uv);
    light += lightFrom(sLight2, gLVec2r, gLVec2p, gLLim2, i.uv);
    light += lightFrom(sLight3, gLVec3r, gLVec3p, gLLim3, i.uv);
    base.rgb = base.rgb * saturate(light) + i.specular.rgb;
    base.a *= tex2D(sAlpha, i.uv).a;
    return base;
}

technique Technique0 {
    pass P0 {
        VertexShader = NULL;
        PixelShader = compile ps_2_0 psSprite();
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        ZWriteEnable = false;
        CullMode = None;
    }
}
